// Files read and written through handles: CreateFileW with the device's dispositions, access
// and sharing, ReadFile, WriteFile, GetFileSize and SetFilePointer. A handle is the program's
// own (open_files.h); CloseHandle ends it. A read-only file (the device's attribute, whoever
// runs the device) opens for reading only, and so does a file a running program or a loaded
// library comes from. The device tool's storage faults reach them as they reach the runtime's
// streams (storage_faults.h).
#include "connection.h"
#include "files_in_use.h"
#include "found_entries.h"
#include "procedure_calls.h"
#include "storage_faults.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using device::client::Connection;
using device::client::fail;
using device::client::FoundEntry;
using device::client::OpenFile;

namespace {

HANDLE fail_open(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

OpenFile* file_of(HANDLE handle) {
    return Connection::current().open_files().find(device::client::handle_value(handle));
}

// The open file a ReadFile or WriteFile acts on, once the handle, the buffer and the access the
// transfer needs are right; nothing, with the error set, otherwise.
OpenFile* file_for_transfer(HANDLE handle, bool has_buffer, DWORD count, LPOVERLAPPED overlapped,
                            DWORD access) {
    OpenFile* file = file_of(handle);
    DWORD error = file == nullptr                                       ? ERROR_INVALID_HANDLE
                  : overlapped != nullptr || (!has_buffer && count > 0) ? ERROR_INVALID_PARAMETER
                  : (file->access & access) == 0                        ? ERROR_ACCESS_DENIED
                                                                        : ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    return file;
}

// The host descriptor of the entry, opened as a regular file only: a FIFO or a device node at
// the path cannot hold the open, nor be read as a file.
device::UniqueFd open_regular(const FoundEntry& found, int flags) {
    device::UniqueFd fd(openat(found.entry.parent.get(), found.entry.host_name.c_str(),
                               flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return device::UniqueFd();
    }
    return fd;
}

bool truncates(DWORD disposition) {
    return disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
}

} // namespace

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD flags, HANDLE) {
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return fail_open(ERROR_INVALID_PARAMETER);
    }
    auto looked_up = device::client::look_up_or_fail(path);
    if (!looked_up) {
        return INVALID_HANDLE_VALUE;
    }
    auto& found = *looked_up;
    auto records = device::client::attribute_records();
    auto& files = Connection::current().open_files();
    int mode = (access & GENERIC_WRITE) == 0  ? O_RDONLY
               : (access & GENERIC_READ) == 0 ? O_WRONLY
                                              : O_RDWR;
    bool existed = found.entry.exists;
    if (existed) {
        if (disposition == CREATE_NEW) {
            return fail_open(ERROR_FILE_EXISTS);
        }
        if (S_ISDIR(found.info.st_mode) ||
            (records.is_read_only(found.key, found.info) &&
             ((access & GENERIC_WRITE) != 0 || truncates(disposition)))) {
            return fail_open(ERROR_ACCESS_DENIED);
        }
        if (!files.may_share(device::identity_of(found.info), access, shareMode)) {
            return fail_open(ERROR_SHARING_VIOLATION);
        }
        if (((access & GENERIC_WRITE) != 0 || truncates(disposition)) &&
            device::client::refused_in_use(path)) {
            return INVALID_HANDLE_VALUE;
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        return fail_open(ERROR_FILE_NOT_FOUND);
    }
    // The server says whether a fault of the device tool's makes the storage fail.
    auto storage = device::protocol::FileWriteState::Writable;
    if ((access & GENERIC_WRITE) != 0 || truncates(disposition) || !existed) {
        storage = device::client::storage_for_writing(path);
        if (storage == device::protocol::FileWriteState::ReadOnly) {
            return fail_open(ERROR_ACCESS_DENIED);
        }
    }
    int create = existed ? 0 : O_CREAT | O_EXCL;
    if (truncates(disposition) && (access & GENERIC_WRITE) == 0) {
        // CREATE_ALWAYS and TRUNCATE_EXISTING empty the file whatever access the handle asks
        // for; the handle itself gets only that access.
        mode = O_RDWR;
    }
    auto fd =
        open_regular(found, mode | create | (existed && truncates(disposition) ? O_TRUNC : 0));
    if (!fd.valid()) {
        return fail_open(device::client::error_of(errno));
    }
    if (!device::client::restat(found)) {
        return fail_open(ERROR_ACCESS_DENIED);
    }
    if (!existed || disposition == CREATE_ALWAYS) {
        // A new file is an archive, with the attributes it was asked to have.
        records.set(found.key, found.info,
                    FILE_ATTRIBUTE_ARCHIVE | (flags & device::kept_attributes));
    }
    auto handle =
        files.open({std::move(fd), access, shareMode, device::identity_of(found.info), storage});
    bool reopened = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read,
                     LPOVERLAPPED overlapped) {
    OpenFile* file = file_for_transfer(handle, buffer != nullptr, count, overlapped, GENERIC_READ);
    if (file == nullptr) {
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t got = ::read(file->fd.get(), static_cast<char*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail(device::client::error_of(errno));
        }
        if (got == 0) {
            break; // the end of the file: a read that succeeds with fewer bytes
        }
        done += static_cast<DWORD>(got);
    }
    if (read != nullptr) {
        *read = done;
    }
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written,
                      LPOVERLAPPED overlapped) {
    OpenFile* file = file_for_transfer(handle, buffer != nullptr, count, overlapped, GENERIC_WRITE);
    if (file == nullptr) {
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        const char* rest = static_cast<const char*>(buffer) + done;
        ssize_t put = file->storage == device::protocol::FileWriteState::Writable
                          ? ::write(file->fd.get(), rest, count - done)
                          : device::client::write_to_failing_storage(file->fd.get(), rest,
                                                                     count - done, file->storage);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (written != nullptr) {
                *written = done;
            }
            return fail(device::client::error_of(put < 0 ? errno : ENOSPC));
        }
        done += static_cast<DWORD>(put);
    }
    if (written != nullptr) {
        *written = done;
    }
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    OpenFile* file = file_of(handle);
    struct stat info {};
    if (file == nullptr || fstat(file->fd.get(), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The device's LONG is 32 bits: the low half is a signed distance on its own, or the low
    // word of a 64-bit one whose high word the caller gives.
    std::int64_t move = static_cast<std::int32_t>(distance);
    if (distanceHigh != nullptr) {
        move = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
            static_cast<std::uint32_t>(distance));
    }
    struct stat info {};
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(file->fd.get(), 0, SEEK_CUR);
    } else if (method == FILE_END && fstat(file->fd.get(), &info) == 0) {
        base = info.st_size;
    }
    std::int64_t place = 0;
    if (__builtin_add_overflow(base, move, &place) || place < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->fd.get(), place, SEEK_SET) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<std::int32_t>(place >> 32));
    }
    auto low = static_cast<DWORD>(place & 0xFFFFFFFF);
    if (low == INVALID_SET_FILE_POINTER) {
        SetLastError(ERROR_SUCCESS); // the place itself, which the caller tells by the error
    }
    return low;
}
