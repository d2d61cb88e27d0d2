// Folders and the attributes of the device's files: CreateDirectoryW, RemoveDirectoryW,
// GetFileAttributesW and SetFileAttributesW. The attributes are the device's own records
// (common/file_attributes.h), not the host's permissions.
#include "connection.h"
#include "found_entries.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using device::client::fail;
using device::client::FoundEntry;
using device::client::look_up;

namespace {

// The root is the path that splits into no components. One that cannot be split is not the root
// and is left for look_up to refuse. Callers test for null first.
bool names_root(LPCWSTR path) {
    auto components = device::split_device_path(path);
    return components && components->empty();
}

} // namespace

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (path != nullptr && names_root(path)) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    auto looked_up = look_up(path);
    if (auto* error = std::get_if<DWORD>(&looked_up)) {
        return fail(*error);
    }
    auto& found = std::get<FoundEntry>(looked_up);
    if (found.entry.exists) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    // If another program creates the same name after the lookup, EEXIST gives the same
    // ERROR_ALREADY_EXISTS as the test above.
    if (mkdirat(found.entry.parent.get(), found.entry.host_name.c_str(), 0755) != 0) {
        return fail(device::client::error_of(errno));
    }
    // Drops a record left under this key, so the new folder does not take on the attributes of an
    // earlier entry.
    device::client::attribute_records().forget(found.key);
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
    if (path != nullptr && names_root(path)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    auto looked_up = look_up(path);
    if (auto* error = std::get_if<DWORD>(&looked_up)) {
        return fail(*error);
    }
    auto& found = std::get<FoundEntry>(looked_up);
    if (!found.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    // Tested here because the host's own refusal, ENOTDIR, would come out of error_of as
    // ERROR_ACCESS_DENIED.
    if (!S_ISDIR(found.info.st_mode)) {
        return fail(ERROR_DIRECTORY);
    }
    auto records = device::client::attribute_records();
    // Read-only is a matter of the device's records, so the host would not refuse the removal by
    // itself.
    if (records.is_read_only(found.key, found.info)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // AT_REMOVEDIR removes only an empty folder; otherwise ENOTEMPTY becomes ERROR_DIR_NOT_EMPTY.
    if (unlinkat(found.entry.parent.get(), found.entry.host_name.c_str(), AT_REMOVEDIR) != 0) {
        return fail(device::client::error_of(errno));
    }
    // Forgotten only after the removal succeeded, so a folder that stays keeps its attributes.
    records.forget(found.key);
    return TRUE;
}

// Failures return INVALID_FILE_ATTRIBUTES, so fail(), which answers FALSE, cannot be used here.
DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
    if (path != nullptr && names_root(path)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    auto looked_up = look_up(path);
    if (auto* error = std::get_if<DWORD>(&looked_up)) {
        SetLastError(*error);
        return INVALID_FILE_ATTRIBUTES;
    }
    auto& found = std::get<FoundEntry>(looked_up);
    if (!found.entry.exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return device::client::attribute_records().attributes_of(found.key, found.info);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR path, DWORD attributes) {
    auto looked_up = look_up(path);
    if (auto* error = std::get_if<DWORD>(&looked_up)) {
        return fail(*error);
    }
    auto& found = std::get<FoundEntry>(looked_up);
    // Tested before set(), so that no record is written for an entry that is not there.
    if (!found.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (!device::client::attribute_records().set(found.key, found.info, attributes)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}
