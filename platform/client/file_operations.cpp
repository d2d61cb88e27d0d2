// Removing, moving and replacing files of the device's file system. A rename is made durable as
// the device's object store makes it: the moved file's contents reach the disk before its new
// name does, and the folder's change right after, so that a power cut leaves the old or the new
// file and never a new name on missing contents.
#include "connection.h"

#include "../common/device_files.h"
#include "files_in_use.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <variant>

namespace {

struct FoundEntry {
    device::DeviceEntry entry;
    struct stat info {};
};

// The entry of a device path, or the error to report for it.
std::variant<FoundEntry, DWORD> look_up(LPCWSTR path) {
    if (path == nullptr) {
        return DWORD{ERROR_INVALID_PARAMETER};
    }
    auto root =
        device::DeviceLayout{device::client::Connection::current().session().root}.file_system();
    auto entry = device::find_device_entry(root, path);
    if (!entry) {
        return DWORD{ERROR_PATH_NOT_FOUND};
    }
    FoundEntry found{std::move(*entry), {}};
    if (found.entry.exists && fstatat(found.entry.parent.get(), found.entry.host_name.c_str(),
                                      &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
        return DWORD{ERROR_FILE_NOT_FOUND};
    }
    return found;
}

DWORD error_of(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EEXIST:
        case ENOTEMPTY:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
            return ERROR_DISK_FULL;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool sync_entry(const device::DeviceEntry& entry) {
    device::UniqueFd file(
        openat(entry.parent.get(), entry.host_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.valid() && fsync(file.get()) == 0;
}

// Renames `source` to `target` once the source's contents are on the disk; `replace` says
// whether an existing target may be replaced (it is, in one step) or makes the move fail.
BOOL rename_durably(const FoundEntry& source, const FoundEntry& target, bool replace) {
    if (!sync_entry(source.entry)) {
        return fail(error_of(errno));
    }
    int moved = renameat2(source.entry.parent.get(), source.entry.host_name.c_str(),
                          target.entry.parent.get(), target.entry.host_name.c_str(),
                          replace ? 0 : RENAME_NOREPLACE);
    if (moved != 0) {
        return fail(error_of(errno));
    }
    fsync(target.entry.parent.get());
    return TRUE;
}

} // namespace

BOOL WINAPI DeleteFileW(LPCWSTR path) {
    auto found = look_up(path);
    if (auto* error = std::get_if<DWORD>(&found)) {
        return fail(*error);
    }
    const auto& file = std::get<FoundEntry>(found);
    if (!file.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (S_ISDIR(file.info.st_mode)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (device::client::refused_in_use(path)) {
        return FALSE;
    }
    if (unlinkat(file.entry.parent.get(), file.entry.host_name.c_str(), 0) != 0) {
        return fail(error_of(errno));
    }
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR target) {
    auto source = look_up(existing);
    auto destination = look_up(target);
    for (const auto* found : {&source, &destination}) {
        if (const auto* error = std::get_if<DWORD>(found)) {
            return fail(*error);
        }
    }
    const auto& from = std::get<FoundEntry>(source);
    const auto& to = std::get<FoundEntry>(destination);
    if (!from.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (to.entry.exists) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    if (device::client::refused_in_use(existing)) {
        return FALSE;
    }
    return rename_durably(from, to, false);
}

BOOL WINAPI DeleteAndRenameFile(LPCWSTR destination, LPCWSTR source) {
    auto replaced = look_up(destination);
    auto replacement = look_up(source);
    for (const auto* found : {&replaced, &replacement}) {
        if (const auto* error = std::get_if<DWORD>(found)) {
            return fail(*error);
        }
    }
    const auto& old_file = std::get<FoundEntry>(replaced);
    const auto& new_file = std::get<FoundEntry>(replacement);
    if (!old_file.entry.exists || !new_file.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (!S_ISREG(old_file.info.st_mode) || !S_ISREG(new_file.info.st_mode)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (device::client::refused_in_use(destination) || device::client::refused_in_use(source)) {
        return FALSE;
    }
    return rename_durably(new_file, old_file, true);
}
