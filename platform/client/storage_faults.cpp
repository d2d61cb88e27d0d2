/*
 * Asks the server about a file's storage before writing, then acts the fault out on the write
 * itself.
 */
#include "storage_faults.h"

#include "connection.h"
#include "device_log.h"

#include <windows.h>

#include <cerrno>
#include <unistd.h>

namespace device::client {

protocol::FileWriteState storage_for_writing(std::u16string_view path) {
    auto& connection = Connection::current();
    if (!connection.has_server()) {
        return protocol::FileWriteState::Writable;
    }
    return connection.transact(protocol::OpenForWritingRequest{std::u16string(path)}).state;
}

ssize_t write_to_failing_storage(int fd, const char* buffer, std::size_t size,
                                 protocol::FileWriteState state) {
    if (size == 0) {
        return 0;
    }
    if (state == protocol::FileWriteState::Full) {
        errno = ENOSPC;
        return -1;
    }
    // Rounding up makes even the smallest write leave something behind: 1 byte writes 1, and 5
    // write 3.
    ssize_t written = write(fd, buffer, (size + 1) / 2);
    nlohmann::ordered_json fields;
    fields["what"] = "stall-write";
    fields["bytes"] = written;
    fields["of"] = size;
    // The event must be logged before the endless sleep, or it would never be reported.
    device::programs::log_event("fault", fields);
    Sleep(INFINITE);
    return written;
}

} // namespace device::client
