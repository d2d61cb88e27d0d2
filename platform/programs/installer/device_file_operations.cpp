/*
 * Carries out the installer's reads, writes, listings and removals on the host files behind device
 * paths. Each operation has find_device_entry turn the path into an open parent folder and a host
 * name, then works relative to that folder with the *at calls, without following a link in the
 * last name. Writing and removing first ask whether a running program uses the file. Once an entry
 * has been created, replaced or removed, forget drops the attribute records kept for its path.
 * Most failures come back as a device error code with a readable text.
 */
#include "device_file_operations.h"

#include "../../client/device_file_system.h"

#include "common/device_files.h"
#include "common/text.h"

#include "include/device_constants.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device::installer {

namespace {

// The code is access denied whatever errno holds; the actual cause appears only in the text.
Failure failure_of(std::u16string_view path, const std::string& what) {
    return Failure{ERROR_ACCESS_DENIED,
                   "cannot " + what + " " + to_utf8(path) + ": " + std::strerror(errno)};
}

// A file that a running program or a loaded library comes from is neither replaced nor removed.
std::optional<Failure> refused_in_use(std::u16string_view path, const std::string& what) {
    if (!programs::file_in_use(path)) {
        return std::nullopt;
    }
    return Failure{ERROR_SHARING_VIOLATION,
                   "cannot " + what + " " + to_utf8(path) + ": a running program uses it"};
}

} // namespace

// A link to a folder counts as no folder, and neither does a path that cannot be looked up.
bool DeviceFiles::is_folder(std::u16string_view path) const {
    auto entry = find_device_entry(root_, path);
    struct stat info {};
    return entry && entry->exists &&
           fstatat(entry->parent.get(), entry->host_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
               0 &&
           S_ISDIR(info.st_mode);
}

Result<std::string> DeviceFiles::read(std::u16string_view path, std::size_t limit) const {
    auto entry = find_device_entry(root_, path);
    if (!entry) {
        return entry.failure();
    }
    if (!entry->exists) {
        return Failure{ERROR_FILE_NOT_FOUND, "no file " + to_utf8(path)};
    }
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. The type is then
    // checked on the open descriptor, so the file examined is the one read.
    UniqueFd file(openat(entry->parent.get(), entry->host_name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Failure{ERROR_FILE_NOT_FOUND, to_utf8(path) + " is no file"};
    }
    // A file of exactly `limit` bytes still passes: with a limit of 4096, 4096 is read and 4097
    // refused.
    if (static_cast<std::size_t>(info.st_size) > limit) {
        return Failure{ERROR_BAD_FORMAT, to_utf8(path) + " is too large"};
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Reaching the end before the size found above is a failure too, so shortened contents are
        // never returned.
        if (got <= 0) {
            return failure_of(path, "read");
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

Result<std::vector<std::string>> DeviceFiles::files_in(std::u16string_view folder) const {
    auto entry = find_device_entry(root_, folder);
    if (!entry || !entry->exists) {
        return Failure{ERROR_PATH_NOT_FOUND, "no folder " + to_utf8(folder)};
    }
    int descriptor = openat(entry->parent.get(), entry->host_name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = descriptor >= 0 ? fdopendir(descriptor) : nullptr;
    // fdopendir takes over the descriptor only when it succeeds; after a failure it must be closed
    // here, otherwise closedir does it.
    if (listing == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        return failure_of(folder, "list");
    }
    std::vector<std::string> names;
    while (dirent* item = readdir(listing)) {
        struct stat info {};
        // Folders, links and the "." and ".." entries drop out here. The names returned are the
        // host's, in the order readdir gives them.
        if (fstatat(dirfd(listing), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            names.emplace_back(item->d_name);
        }
    }
    closedir(listing);
    return names;
}

Result<bool> DeviceFiles::write(std::u16string_view path, std::string_view bytes) const {
    auto entry = find_device_entry(root_, path);
    if (!entry) {
        return entry.failure();
    }
    if (auto in_use = refused_in_use(path, "write")) {
        return *in_use;
    }
    // Written beside the target and renamed over it: the old file stays until the new one is
    // complete.
    std::string temporary = "." + entry->host_name + ".part";
    // For "a.txt" the temporary is ".a.txt.part", in the same folder so that the rename stays
    // within one file system. O_TRUNC empties one left over from an interrupted write.
    UniqueFd file(openat(entry->parent.get(), temporary.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0755));
    if (!file.valid()) {
        return failure_of(path, "write");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            unlinkat(entry->parent.get(), temporary.c_str(), 0);
            return failure_of(path, "write");
        }
        done += static_cast<std::size_t>(put);
    }
    file.reset();
    if (renameat(entry->parent.get(), temporary.c_str(), entry->parent.get(),
                 entry->host_name.c_str()) != 0) {
        unlinkat(entry->parent.get(), temporary.c_str(), 0);
        return failure_of(path, "write");
    }
    // Only after the rename has succeeded, so a failed write leaves the old file with its records.
    forget(path);
    return true;
}

Result<bool> DeviceFiles::make_folder(std::u16string_view path) const {
    auto entry = find_device_entry(root_, path, MissingParent::Create);
    if (!entry) {
        return entry.failure();
    }
    if (mkdirat(entry->parent.get(), entry->host_name.c_str(), 0755) == 0) {
        // Only a folder made just now loses its records; one that already existed keeps them.
        forget(path);
    } else if (errno != EEXIST) {
        return failure_of(path, "make the folder");
    }
    // EEXIST also comes up when a file has the name, so the type decides between success and
    // failure.
    if (!is_folder(path)) {
        return Failure{ERROR_ALREADY_EXISTS, to_utf8(path) + " is a file, not a folder"};
    }
    return true;
}

Result<bool> DeviceFiles::remove(std::u16string_view path) const {
    auto entry = find_device_entry(root_, path);
    if (!entry || !entry->exists) {
        return true;
    }
    if (auto in_use = refused_in_use(path, "remove")) {
        return *in_use;
    }
    // ENOENT means the file vanished after the lookup, which counts as removed.
    if (unlinkat(entry->parent.get(), entry->host_name.c_str(), 0) != 0 && errno != ENOENT) {
        return failure_of(path, "remove");
    }
    forget(path);
    return true;
}

bool DeviceFiles::remove_empty_folder(std::u16string_view path) const {
    auto entry = find_device_entry(root_, path);
    // AT_REMOVEDIR makes the system itself refuse a folder with entries, so no separate check for
    // emptiness is needed.
    if (!entry || !entry->exists ||
        unlinkat(entry->parent.get(), entry->host_name.c_str(), AT_REMOVEDIR) != 0) {
        return false;
    }
    forget(path);
    return true;
}

void DeviceFiles::forget(std::u16string_view path) const {
    if (auto key = record_key(path)) {
        records_.forget(*key);
    }
}

} // namespace device::installer
