// The device tool's storage faults as a program meets them, through any way it writes a file
// (the runtime's streams and the file API alike): the server says, as the file is opened for
// writing, whether the storage is read-only, full or stalls.
#pragma once

#include "../protocol/program_requests.h"

#include <cstddef>
#include <string_view>
#include <sys/types.h>

namespace device::client {

// The storage's state for the file at `path`, about to be opened for writing; Writable on a
// detached session, which has no server and so no faults.
protocol::FileWriteState storage_for_writing(std::u16string_view path);

// A write to a file on storage that a fault made fail: none of its bytes reach the file (full:
// -1 with errno ENOSPC), or the first half of them do and the write then never returns, so
// that the program can be killed with the file torn.
ssize_t write_to_failing_storage(int fd, const char* buffer, std::size_t size,
                                 protocol::FileWriteState state);

} // namespace device::client
