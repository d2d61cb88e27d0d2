// Listing a folder of the device's file system: FindFirstFileW, FindNextFileW and FindClose.
// The pattern is a folder path and a name that may hold the wildcards "*" and "?", matched
// without regard to case ("*.*" matches every name, as on the device). The folder's own entries
// are reported, never "." or ".."; symbolic links do not exist on the device and are left out.
#include "connection.h"

#include "../common/device_files.h"
#include "../common/file_attributes.h"
#include "../common/text.h"

#include <windows.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using device::client::Connection;
using device::client::FolderEntry;

namespace {

bool matches(std::u16string_view name, std::u16string_view pattern) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern[0] == u'*') {
        // The bound is inclusive so that "*" can also take the whole rest of the name: "a*"
        // matches both "a" and "abc".
        for (std::size_t skipped = 0; skipped <= name.size(); ++skipped) {
            if (matches(name.substr(skipped), pattern.substr(1))) {
                return true;
            }
        }
        return false;
    }
    // Must come before name[0] is read: pattern units are left here, and none of them is a "*"
    // that could match nothing.
    if (name.empty()) {
        return false;
    }
    bool same = pattern[0] == u'?' || device::fold_case(pattern[0]) == device::fold_case(name[0]);
    return same && matches(name.substr(1), pattern.substr(1));
}

// The folder's entries whose names match, or the error number that says why there are none.
device::Result<std::vector<FolderEntry>> list_folder(std::u16string_view folder,
                                                     std::u16string_view pattern) {
    auto root = device::DeviceLayout{Connection::current().session().root}.file_system();
    auto host = device::host_path_of(root, folder);
    if (!host) {
        return device::Failure{ERROR_PATH_NOT_FOUND, "no such folder on the device"};
    }
    int folder_fd = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd < 0) {
        return device::Failure{ERROR_PATH_NOT_FOUND, "no such folder on the device"};
    }
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* listing = fdopendir(folder_fd);
    if (listing == nullptr) {
        close(folder_fd);
        return device::Failure{ERROR_ACCESS_DENIED, "the folder cannot be read"};
    }
    // Read once, ahead of the loop, so that all entries are reported against the same set of
    // records.
    auto records = device::FileAttributeRecords(Connection::current().session().root).read_all();
    std::string folder_key = device::record_key(folder).value_or("");
    std::vector<FolderEntry> entries;
    while (dirent* entry = readdir(listing)) {
        std::string_view host_name = entry->d_name;
        if (host_name == "." || host_name == "..") {
            continue;
        }
        std::u16string name = device::to_utf16(host_name);
        if (name.size() >= MAX_PATH || !matches(name, pattern)) {
            continue; // a name that cannot fit cFileName is not one the device could hold
        }
        struct stat info {};
        // Not following links makes a symbolic link show as itself, and the type test below then
        // drops it. An entry that vanished since readdir is skipped and does not fail the listing.
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
            continue;
        }
        // The record key is the folder's key, a backslash and the case-folded name, so the
        // spelling on disk does not matter.
        auto attributes = device::FileAttributeRecords::reported(
            info, *records, folder_key + '\\' + device::to_utf8(device::fold_case(name)));
        std::uint64_t size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
        entries.push_back({std::move(name), attributes, size});
    }
    closedir(listing);
    // A successful result therefore holds at least one entry, which FindFirstFileW relies on when
    // it takes the front one.
    if (entries.empty()) {
        return device::Failure{ERROR_FILE_NOT_FOUND, "nothing in the folder matches"};
    }
    return entries;
}

// Clears the whole structure first, so fields not set here, such as the file times, read as zero.
// The size is split in two: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
void report(const FolderEntry& entry, LPWIN32_FIND_DATAW found) {
    *found = WIN32_FIND_DATAW{};
    found->dwFileAttributes = entry.attributes;
    found->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    found->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    std::size_t length = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::char_traits<char16_t>::copy(found->cFileName, entry.name.data(), length);
    found->cFileName[length] = 0;
}

std::uint64_t search_of(HANDLE search) {
    return reinterpret_cast<std::uintptr_t>(search);
}

} // namespace

// The folder is read in full here and the matches are kept under the handle, so FindNextFileW
// walks that list and does not see later changes to the folder.
HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
    if (pattern == nullptr || found == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view whole(pattern);
    std::size_t last = whole.rfind(u'\\');
    // The folder keeps its trailing backslash: "\Docs\*.txt" splits into "\Docs\" and "*.txt". A
    // pattern without a backslash searches the root.
    std::u16string_view folder =
        last == std::u16string_view::npos ? u"\\" : whole.substr(0, last + 1);
    std::u16string_view name = last == std::u16string_view::npos ? whole : whole.substr(last + 1);
    // Taken literally, "*.*" would require a dot and miss a name such as "README".
    if (name == u"*.*") {
        name = u"*";
    }
    auto listed = list_folder(folder, name);
    if (!listed) {
        SetLastError(listed.failure().code);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<FolderEntry> entries = std::move(*listed);
    // Has to run before the entries are moved into the search store.
    report(entries.front(), found);
    auto search = Connection::current().folder_searches().open(std::move(entries));
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(search));
}

// The handle is checked before the list advances, so an empty answer from next can only mean the
// end of the list, not an unknown handle.
BOOL WINAPI FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) {
    auto& searches = Connection::current().folder_searches();
    if (found == nullptr || !searches.holds(search_of(search))) {
        SetLastError(found == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto entry = searches.next(search_of(search));
    if (!entry) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    report(*entry, found);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE search) {
    if (!Connection::current().folder_searches().close(search_of(search))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
