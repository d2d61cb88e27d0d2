/*
 * Turns device paths into host files and back without following a symbolic link below the file
 * system root. A path is first split into checked components; each is then looked up, ignoring
 * case, in an open folder, and the descriptor of the folder found takes the place of its parent's,
 * so the walk hangs on opened folders and not on a path string. find_device_entry stops at the
 * folder that holds the last component, while host_path_of goes on to an entry that must exist.
 * device_path_of works on the text of paths alone.
 */
#include "device_files.h"

#include "text.h"

#include "../include/device_constants.h"

#include <cerrno>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace device {

namespace {

// Separators are not listed because split_device_path cuts at them before it asks. A zero would
// end the name early in the c_str() calls further on, and the colon is what turns away a drive
// such as "C:\x".
bool is_forbidden_character(char16_t character) {
    return character == 0 || character == u':' || character == u'*' || character == u'?' ||
           character == u'"' || character == u'<' || character == u'>' || character == u'|';
}

// The spelling under which `name` exists in the folder, ignoring case, if it does.
std::optional<std::string> find_in_folder(int folder, std::u16string_view name) {
    // The asked spelling goes first: it saves listing the folder, and where the host folder holds
    // both "A.txt" and "a.txt" it picks the one that was named. A symbolic link counts as found
    // here, so callers have to refuse links themselves.
    std::string exact = to_utf8(name);
    struct stat info {};
    if (fstatat(folder, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return exact;
    }
    // Opened anew through "." because closedir closes the descriptor it was given, and the caller
    // still needs its own. A dup would also share the read position, so a second listing could
    // start at the end.
    int listing_fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0) {
        return std::nullopt;
    }
    DIR* listing = fdopendir(listing_fd);
    if (listing == nullptr) {
        // fdopendir takes the descriptor over only when it succeeds, so after a failure it is
        // still ours to close.
        close(listing_fd);
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") {
            continue;
        }
        // If several names differ only in case and none is the asked spelling, the first one that
        // readdir gives wins.
        if (equal_ignoring_case(to_utf16(candidate), name)) {
            found = std::string(candidate);
            break;
        }
    }
    closedir(listing);
    return found;
}

} // namespace

Result<std::vector<std::u16string>> split_device_path(std::u16string_view path) {
    std::vector<std::u16string> components;
    std::u16string current;
    // Ends the current component, at each separator and once more after the last character. The
    // path "\a\.\\b" gives "a" and "b": the leading and the doubled separator leave empty
    // components, which are dropped like ".".
    auto finish = [&]() -> bool {
        if (current == u"..") {
            return false;
        }
        if (!current.empty() && current != u".") {
            components.push_back(current);
        }
        current.clear();
        return true;
    };
    for (char16_t character : path) {
        if (character == u'\\' || character == u'/') {
            if (!finish()) {
                return Failure{ERROR_PATH_NOT_FOUND, "a device path may not hold \"..\""};
            }
        } else if (is_forbidden_character(character)) {
            return Failure{ERROR_INVALID_NAME,
                           "not a device path: drives and the characters :*?\"<>| do not occur"};
        } else {
            current.push_back(character);
        }
    }
    // The last component has no separator after it, so the ".." of "\a\.." is caught only here.
    if (!finish()) {
        return Failure{ERROR_PATH_NOT_FOUND, "a device path may not hold \"..\""};
    }
    return components;
}

Result<DeviceEntry> find_device_entry(const std::filesystem::path& file_system_root,
                                      std::u16string_view device_path, MissingParent missing) {
    auto components = split_device_path(device_path);
    if (!components) {
        return components.failure();
    }
    UniqueFd folder(open(file_system_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return Failure{ERROR_PATH_NOT_FOUND,
                       "the device has no file system at " + file_system_root.string()};
    }
    // "\", "." and the empty path split into no components. The code below needs at least one, for
    // back().
    if (components->empty()) {
        return Failure{ERROR_PATH_NOT_FOUND, "the root folder is not a file"};
    }
    for (std::size_t index = 0; index + 1 < components->size(); ++index) {
        const auto& name = (*components)[index];
        auto spelling = find_in_folder(folder.get(), name);
        if (!spelling) {
            if (missing == MissingParent::Fail) {
                return Failure{ERROR_PATH_NOT_FOUND,
                               "no folder " + to_utf8(name) + " on the device"};
            }
            spelling = to_utf8(name);
            // Another process may have made the folder since the lookup, so EEXIST is no failure;
            // the openat below decides whether it really is a folder. Folders made here stay even
            // if a later component fails.
            if (mkdirat(folder.get(), spelling->c_str(), 0755) != 0 && errno != EEXIST) {
                return Failure{ERROR_PATH_NOT_FOUND, "cannot make folder " + *spelling};
            }
        }
        UniqueFd next(openat(folder.get(), spelling->c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // A symbolic link or a file where a folder should be: no such folder on the device.
            return Failure{ERROR_PATH_NOT_FOUND, "no folder " + *spelling + " on the device"};
        }
        // Replaced only after the next folder is open, since that openat is relative to the old
        // one.
        folder = std::move(next);
    }
    const auto& last = components->back();
    DeviceEntry entry;
    // A missing last component is an answer, not a failure: the entry keeps the asked spelling
    // with exists false, ready for a caller that creates it. A link is reported as not found,
    // wherever it points.
    auto spelling = find_in_folder(folder.get(), last);
    if (spelling) {
        struct stat info {};
        if (fstatat(folder.get(), spelling->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISLNK(info.st_mode)) {
            return Failure{ERROR_FILE_NOT_FOUND, "no file " + *spelling + " on the device"};
        }
        entry.host_name = *spelling;
        entry.exists = true;
    } else {
        entry.host_name = to_utf8(last);
    }
    // The caller gets the open folder and can work relative to it, even if the folder is renamed
    // in the meantime.
    entry.parent = std::move(folder);
    return entry;
}

Result<std::filesystem::path> host_path_of(const std::filesystem::path& file_system_root,
                                           std::u16string_view device_path) {
    auto components = split_device_path(device_path);
    if (!components) {
        return components.failure();
    }
    std::filesystem::path path = file_system_root;
    UniqueFd folder(open(file_system_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return Failure{ERROR_PATH_NOT_FOUND,
                       "the device has no file system at " + file_system_root.string()};
    }
    for (std::size_t index = 0; index < components->size(); ++index) {
        auto spelling = find_in_folder(folder.get(), (*components)[index]);
        if (!spelling) {
            // The code tells which part is missing: for "\a\b", no "a" is ERROR_PATH_NOT_FOUND and
            // no "b" is ERROR_FILE_NOT_FOUND.
            return Failure{index + 1 == components->size() ? ERROR_FILE_NOT_FOUND
                                                           : ERROR_PATH_NOT_FOUND,
                           "no " + to_utf8((*components)[index]) + " on the device"};
        }
        struct stat info {};
        if (fstatat(folder.get(), spelling->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISLNK(info.st_mode)) {
            return Failure{ERROR_FILE_NOT_FOUND, "no " + *spelling + " on the device"};
        }
        path /= *spelling;
        if (S_ISDIR(info.st_mode)) {
            // The argument is worked out before reset runs, so the old folder is still open while
            // openat uses it.
            folder.reset(openat(folder.get(), spelling->c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.valid()) {
                return Failure{ERROR_PATH_NOT_FOUND, "cannot open " + *spelling};
            }
        } else if (index + 1 != components->size()) {
            return Failure{ERROR_PATH_NOT_FOUND, *spelling + " is not a folder"};
        }
    }
    return path;
}

// With the root "/d/fs", "/d/fs/a/b" becomes "\a\b". The root itself is relative to itself as ".",
// which is skipped, so it becomes "\". The host path must lie inside the root.
std::u16string device_path_of(const std::filesystem::path& file_system_root,
                              const std::filesystem::path& host_path) {
    std::u16string device_path;
    auto relative = host_path.lexically_relative(file_system_root);
    for (const auto& component : relative) {
        if (component == ".") {
            continue;
        }
        device_path += u'\\';
        device_path += to_utf16(component.string());
    }
    return device_path.empty() ? u"\\" : device_path;
}

} // namespace device
