// Removing, moving and replacing files of the device's file system. A rename is made durable as
// the device's object store makes it: the moved file's contents reach the disk before its new
// name does, and the folder's change right after, so that a power cut leaves the old or the new
// file and never a new name on missing contents.
#include "found_entries.h"

#include "../common/text.h"
#include "files_in_use.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using device::client::error_of;
using device::client::fail;
using device::client::FoundEntry;
using device::client::look_up_or_fail;

namespace {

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

// A move onto the entry's own name, in another spelling or the same: the name takes the new
// spelling, as the lookup that ignores case found the entry under the old one.
BOOL rename_in_place(const FoundEntry& entry, LPCWSTR target) {
    std::u16string_view path(target);
    std::size_t last = path.find_last_of(u"\\/");
    std::string spelling =
        device::to_utf8(last == std::u16string_view::npos ? path : path.substr(last + 1));
    if (spelling == entry.entry.host_name) {
        return TRUE;
    }
    if (renameat(entry.entry.parent.get(), entry.entry.host_name.c_str(), entry.entry.parent.get(),
                 spelling.c_str()) != 0) {
        return fail(error_of(errno));
    }
    fsync(entry.entry.parent.get());
    return TRUE;
}

} // namespace

BOOL WINAPI DeleteFileW(LPCWSTR path) {
    auto found = look_up_or_fail(path);
    if (!found) {
        return FALSE;
    }
    const auto& file = *found;
    if (!file.entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    auto records = device::client::attribute_records();
    if (S_ISDIR(file.info.st_mode) || records.is_read_only(file.key, file.info)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (device::client::refused_in_use(path)) {
        return FALSE;
    }
    if (unlinkat(file.entry.parent.get(), file.entry.host_name.c_str(), 0) != 0) {
        return fail(error_of(errno));
    }
    records.forget(file.key);
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR target) {
    auto from = look_up_or_fail(existing);
    auto to = from ? look_up_or_fail(target) : std::nullopt;
    if (!to) {
        return FALSE;
    }
    if (!from->entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (to->entry.exists && device::identity_of(to->info) == device::identity_of(from->info)) {
        return rename_in_place(*from, target);
    }
    if (to->entry.exists) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    if (device::client::refused_in_use(existing)) {
        return FALSE;
    }
    if (!rename_durably(*from, *to, false)) {
        return FALSE;
    }
    // A folder's records move with it: everything under it has a new path.
    device::client::attribute_records().move(from->key, to->key);
    return TRUE;
}

BOOL WINAPI DeleteAndRenameFile(LPCWSTR destination, LPCWSTR source) {
    auto old_file = look_up_or_fail(destination);
    auto new_file = old_file ? look_up_or_fail(source) : std::nullopt;
    if (!new_file) {
        return FALSE;
    }
    if (!old_file->entry.exists || !new_file->entry.exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (!S_ISREG(old_file->info.st_mode) || !S_ISREG(new_file->info.st_mode) ||
        device::client::attribute_records().is_read_only(old_file->key, old_file->info)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (device::client::refused_in_use(destination) || device::client::refused_in_use(source)) {
        return FALSE;
    }
    if (!rename_durably(*new_file, *old_file, true)) {
        return FALSE;
    }
    // The replacement keeps its own attributes under the replaced file's name.
    device::client::attribute_records().move(new_file->key, old_file->key);
    return TRUE;
}
