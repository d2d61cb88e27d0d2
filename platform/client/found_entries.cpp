/*
 * Turns a device path into an entry with its host status, and host failures into last-error
 * values. A lookup succeeds even when the final name is missing, so callers test entry.exists
 * before they use info.
 */
#include "found_entries.h"

#include "connection.h"

#include <cerrno>
#include <fcntl.h>

namespace device::client {

std::optional<FoundEntry> look_up_or_fail(LPCWSTR path) {
    if (path == nullptr) {
        fail(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto root = DeviceLayout{Connection::current().session().root}.file_system();
    auto entry = find_device_entry(root, path);
    if (!entry) {
        fail(entry.failure().code == ERROR_INVALID_NAME ? ERROR_INVALID_NAME
                                                        : ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    FoundEntry found{std::move(*entry), {}, record_key(path).value_or("")};
    // A missing entry keeps its zeroed info. One that vanishes between the lookup and this call is
    // reported as not found.
    if (found.entry.exists && !restat(found)) {
        fail(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    return found;
}

// A link is described itself, not its target.
bool restat(FoundEntry& found) {
    return fstatat(found.entry.parent.get(), found.entry.host_name.c_str(), &found.info,
                   AT_SYMLINK_NOFOLLOW) == 0;
}

FileAttributeRecords attribute_records() {
    return FileAttributeRecords(Connection::current().session().root);
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD error_of(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
            return ERROR_DISK_FULL;
        // Any other errno, such as EROFS or EACCES, is reported as a refusal.
        default:
            return ERROR_ACCESS_DENIED;
    }
}

} // namespace device::client
