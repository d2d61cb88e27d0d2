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
using device::client::look_up_or_fail;

namespace {

// The root splits into no components at all. A path that cannot be split answers false here, so
// the lookup that follows in the callers reports its error. The callers test for null first.
bool names_root(LPCWSTR path) {
    auto components = device::split_device_path(path);
    return components && components->empty();
}

} // namespace

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (path != nullptr && names_root(path)) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    auto found = look_up_or_fail(path);
    if (!found) {
        return FALSE;
    }
    // A file of that name blocks the new folder just as a folder does.
    if (found->entry.exists) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    // The name is resolved against the open parent folder. If another process creates it after the
    // lookup, EEXIST still becomes ERROR_ALREADY_EXISTS.
    if (mkdirat(found->entry.parent.get(), found->entry.host_name.c_str(), 0755) != 0) {
        return fail(device::client::error_of(errno));
    }
    // A record left under this key by an earlier entry would otherwise give the new folder its
    // attributes.
    device::client::attribute_records().forget(found->key);
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
    if (path != nullptr && names_root(path)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    auto found = look_up_or_fail(path);
    if (!found) {
        return FALSE;
    }
    if (!found->entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    // The status was taken without following links, so a link to a folder is refused here too.
    if (!S_ISDIR(found->info.st_mode)) {
        return fail(ERROR_DIRECTORY);
    }
    auto records = device::client::attribute_records();
    if (records.is_read_only(found->key, found->info)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // With AT_REMOVEDIR the call acts as rmdir: a folder that still has entries stays, and
    // ENOTEMPTY becomes ERROR_DIR_NOT_EMPTY.
    if (unlinkat(found->entry.parent.get(), found->entry.host_name.c_str(), AT_REMOVEDIR) != 0) {
        return fail(device::client::error_of(errno));
    }
    // Forgotten only once the folder is gone, so a failed removal keeps its attributes.
    records.forget(found->key);
    return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
    if (path != nullptr && names_root(path)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    auto found = look_up_or_fail(path);
    if (!found) {
        return INVALID_FILE_ATTRIBUTES;
    }
    // The lookup succeeds for a missing name in an existing folder. fail() does not serve here,
    // since its FALSE would read as a set of no attributes.
    if (!found->entry.exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return device::client::attribute_records().attributes_of(found->key, found->info);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR path, DWORD attributes) {
    auto found = look_up_or_fail(path);
    if (!found) {
        return FALSE;
    }
    if (!found->entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (!device::client::attribute_records().set(found->key, found->info, attributes)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    return TRUE;
}
