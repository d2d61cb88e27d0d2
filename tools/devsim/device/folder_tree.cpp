/*
 * Copies and removes trees by working from open folder descriptors instead of full paths.
 * copy_tree_at looks at an entry without following a link and hands it to the copier for its kind;
 * copy_folder_at then opens source and copy and calls copy_tree_at back for the names inside.
 * remove_tree_at recurses the same way. Both stop at the first entry that fails, and what was
 * copied or removed until then stays so.
 */
#include "folder_tree.h"

#include "copy.h"
#include "requests.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

bool stat_at(int folder, const std::string& name, struct stat& info) {
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The reason comes from errno, so nothing that may change errno should run between the failed call
// and this one. The constant false lets callers write `call == 0 || failed(...)`.
bool failed(const std::string& what, const std::string& name) {
    report("cannot " + what + " " + name + ": " + std::strerror(errno));
    return false;
}

bool copy_file_at(int from, const std::string& name, int to, const std::string& to_name,
                  const struct stat& info) {
    // The entry may have been replaced since it was looked at: O_NOFOLLOW refuses a link, and
    // O_NONBLOCK keeps the open from waiting for a writer if it is now a FIFO.
    device::UniqueFd input(
        openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    device::UniqueFd output(openat(to, to_name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   info.st_mode & 07777));
    if (!input.valid()) {
        return failed("read", name);
    }
    if (!output.valid()) {
        return failed("write", to_name);
    }
    // The mode given to openat was cut by the umask: 0666 under umask 022 creates 0644. Setting it
    // again once the data is written restores all its bits.
    return copy_file_data(input.get(), output.get(), info.st_size, name) &&
           fchmod(output.get(), info.st_mode & 07777) == 0;
}

bool copy_folder_at(int from, const std::string& name, int to, const std::string& to_name,
                    const struct stat& info) {
    // Made writable for the owner first, since a source of mode 0555 would otherwise give a copy
    // that its entries cannot be created in. The real mode follows after the last entry.
    if (mkdirat(to, to_name.c_str(), 0700) != 0) {
        return failed("make", to_name);
    }
    device::UniqueFd source = open_folder_at(from, name);
    device::UniqueFd copy = open_folder_at(to, to_name);
    if (!source.valid() || !copy.valid()) {
        return failed("open", name);
    }
    for (const auto& entry : names_in(source.get())) {
        if (!copy_tree_at(source.get(), entry, copy.get(), entry)) {
            return false;
        }
    }
    return fchmod(copy.get(), info.st_mode & 07777) == 0 || failed("set the mode of", to_name);
}

bool copy_link_at(int from, const std::string& name, int to, const std::string& to_name) {
    char target[PATH_MAX];
    // readlinkat writes no terminator, so one byte is kept free for it.
    ssize_t length = readlinkat(from, name.c_str(), target, sizeof target - 1);
    if (length < 0) {
        return failed("read the link", name);
    }
    target[length] = '\0';
    return symlinkat(target, to, to_name.c_str()) == 0 || failed("make the link", to_name);
}

} // namespace

device::UniqueFd open_folder_at(int folder, const std::string& name) {
    return device::UniqueFd(
        openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool exists_at(int folder, const std::string& name) {
    struct stat info {};
    return stat_at(folder, name, info);
}

bool is_folder_at(int folder, const std::string& name) {
    struct stat info {};
    return stat_at(folder, name, info) && S_ISDIR(info.st_mode);
}

// Opens "." anew because closedir also closes the descriptor that fdopendir was given: `folder`
// stays open and its read position is untouched. The names are gathered before any is returned, so
// a caller may remove entries while it goes through them.
std::vector<std::string> names_in(int folder) {
    std::vector<std::string> names;
    int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
    if (entries == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return names;
    }
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(entries);
    return names;
}

bool copy_tree_at(int from, const std::string& name, int to, const std::string& to_name) {
    struct stat info {};
    if (!stat_at(from, name, info)) {
        return failed("read", name);
    }
    if (S_ISREG(info.st_mode)) {
        return copy_file_at(from, name, to, to_name, info);
    }
    if (S_ISDIR(info.st_mode)) {
        return copy_folder_at(from, name, to, to_name, info);
    }
    if (S_ISLNK(info.st_mode)) {
        return copy_link_at(from, name, to, to_name);
    }
    report("cannot copy " + name + ": it is neither a file, a folder nor a link");
    return false;
}

bool remove_tree_at(int folder, const std::string& name) {
    struct stat info {};
    if (!stat_at(folder, name, info)) {
        // Relies on errno as stat_at left it: an entry that is already missing counts as removed.
        return errno == ENOENT || failed("remove", name);
    }
    if (!S_ISDIR(info.st_mode)) {
        return unlinkat(folder, name.c_str(), 0) == 0 || failed("remove", name);
    }
    device::UniqueFd inside = open_folder_at(folder, name);
    if (!inside.valid()) {
        return failed("open", name);
    }
    // Emptied from the inside out, because AT_REMOVEDIR takes only an empty folder.
    for (const auto& entry : names_in(inside.get())) {
        if (!remove_tree_at(inside.get(), entry)) {
            return false;
        }
    }
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || failed("remove", name);
}

} // namespace devsim
