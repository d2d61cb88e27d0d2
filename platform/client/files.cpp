// The device's wide-character text streams. On disk a text file is UTF-8 with line feeds: the
// one form every device program reads and writes. Reading in text mode also takes a carriage
// return before a line feed as part of the line end, as the device's runtime does.
#include "connection.h"
#include "files_in_use.h"
#include "storage_faults.h"

#include "../common/device_files.h"
#include "../common/file_attributes.h"
#include "../common/text.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

std::filesystem::path file_system_root() {
    return device::DeviceLayout{device::client::Connection::current().session().root}.file_system();
}

// Appends one UTF-16 code unit sequence for the next character of the stream, or returns false
// at the end. `room` is how many units the caller can still take.
bool read_character(FILE* stream, std::u16string& out, int room) {
    int lead = std::getc(stream);
    if (lead == EOF) {
        return false;
    }
    if (lead == '\r') {
        int next = std::getc(stream);
        if (next == '\n') {
            out.push_back(u'\n');
            return true;
        }
        if (next != EOF) {
            std::ungetc(next, stream);
        }
        out.push_back(u'\r');
        return true;
    }
    if (lead < 0x80) {
        out.push_back(static_cast<char16_t>(lead));
        return true;
    }
    int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0) {
        out.push_back(u'\uFFFD');
        return true;
    }
    if (length == 4 && room < 2) {
        // A character outside the basic plane needs two units: leave it for the next read.
        std::ungetc(lead, stream);
        return false;
    }
    char32_t code = static_cast<char32_t>(lead & (0x7F >> length));
    for (int index = 1; index < length; ++index) {
        int next = std::getc(stream);
        if (next == EOF || (next & 0xC0) != 0x80) {
            if (next != EOF) {
                std::ungetc(next, stream);
            }
            out.push_back(u'\uFFFD');
            return true;
        }
        code = (code << 6) | static_cast<char32_t>(next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out.push_back(u'\uFFFD');
    } else if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
    return true;
}

// A file on storage that the device tool's fault made fail (storage_faults.h).
struct FailingFile {
    device::UniqueFd fd;
    device::protocol::FileWriteState state;
};

ssize_t read_failing(void* cookie, char* buffer, size_t size) {
    return read(static_cast<FailingFile*>(cookie)->fd.get(), buffer, size);
}

ssize_t write_failing(void* cookie, const char* buffer, size_t size) {
    auto* file = static_cast<FailingFile*>(cookie);
    return device::client::write_to_failing_storage(file->fd.get(), buffer, size, file->state);
}

int seek_failing(void* cookie, off64_t* offset, int whence) {
    off64_t place = lseek64(static_cast<FailingFile*>(cookie)->fd.get(), *offset, whence);
    if (place < 0) {
        return -1;
    }
    *offset = place;
    return 0;
}

int close_failing(void* cookie) {
    std::unique_ptr<FailingFile> file(static_cast<FailingFile*>(cookie));
    return close(file->fd.release());
}

// The stream for a file just opened for writing: the host's own, or one that fails as the
// device's storage was told to.
FILE* writing_stream(int fd, const char* host_mode, device::protocol::FileWriteState state) {
    if (state == device::protocol::FileWriteState::Writable) {
        return fdopen(fd, host_mode);
    }
    auto file = std::make_unique<FailingFile>(FailingFile{device::UniqueFd(fd), state});
    FILE* stream = fopencookie(file.get(), host_mode,
                               {read_failing, write_failing, seek_failing, close_failing});
    if (stream != nullptr) {
        file.release(); // the stream owns it now, and close_failing frees it
    } else {
        file->fd.release();
    }
    return stream;
}

device::FileAttributeRecords attribute_records() {
    return device::FileAttributeRecords(device::client::Connection::current().session().root);
}

bool is_read_only(const device::DeviceEntry& entry, const std::string& key) {
    struct stat info {};
    if (fstatat(entry.parent.get(), entry.host_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    return attribute_records().is_read_only(key, info);
}

} // namespace

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    std::u16string_view mode_text(mode);
    bool writing = !mode_text.empty() && (mode_text[0] == u'w' || mode_text[0] == u'a');
    bool appending = !mode_text.empty() && mode_text[0] == u'a';
    bool reading = !mode_text.empty() && mode_text[0] == u'r';
    bool update = mode_text.find(u'+') != std::u16string_view::npos;
    if (!writing && !reading) {
        errno = EINVAL;
        return nullptr;
    }
    auto entry = device::find_device_entry(file_system_root(), path);
    if (!entry || (reading && !entry->exists)) {
        errno = ENOENT;
        return nullptr;
    }
    std::string key = device::record_key(path).value_or("");
    if ((writing || update) && entry->exists && is_read_only(*entry, key)) {
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    // A file that a running program or a loaded library comes from is not opened for writing.
    if ((writing || update) && entry->exists && device::client::refused_in_use(path)) {
        errno = EACCES;
        return nullptr;
    }
    // The server says whether a fault of the device tool's makes the storage fail.
    auto storage = device::protocol::FileWriteState::Writable;
    if (writing) {
        storage = device::client::storage_for_writing(path);
        if (storage == device::protocol::FileWriteState::ReadOnly) {
            errno = EACCES;
            return nullptr;
        }
    }
    // Without blocking, so that a FIFO (or a device node) at the path cannot hold the open
    // until a writer comes: only a regular file is opened, and then it blocks as files do.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    if (reading) {
        flags |= update ? O_RDWR : O_RDONLY;
    } else {
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | (appending ? O_APPEND : O_TRUNC);
    }
    int fd = openat(entry->parent.get(), entry->host_name.c_str(), flags, 0644);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (!entry->exists) {
        attribute_records().forget(key);
    }
    std::string host_mode = reading     ? (update ? "r+" : "r")
                            : appending ? (update ? "a+" : "a")
                                        : (update ? "w+" : "w");
    FILE* stream =
        reading ? fdopen(fd, host_mode.c_str()) : writing_stream(fd, host_mode.c_str(), storage);
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}

WCHAR* fgetws(WCHAR* buffer, int count, FILE* stream) {
    if (buffer == nullptr || stream == nullptr || count <= 0) {
        return nullptr;
    }
    std::u16string line;
    while (static_cast<int>(line.size()) < count - 1) {
        if (!read_character(stream, line, count - 1 - static_cast<int>(line.size()))) {
            break;
        }
        if (line.back() == u'\n') {
            break;
        }
    }
    if (line.empty()) {
        return nullptr;
    }
    std::char_traits<char16_t>::copy(buffer, line.data(), line.size());
    buffer[line.size()] = 0;
    return buffer;
}

int fputws(const WCHAR* text, FILE* stream) {
    if (text == nullptr || stream == nullptr) {
        return EOF;
    }
    std::string bytes = device::to_utf8(text);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? 0 : EOF;
}
