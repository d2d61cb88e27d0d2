// The device keeps a file that a running program or a loaded library comes from: it cannot be
// deleted, moved or opened for writing.
#pragma once

#include <string_view>

namespace device::client {

// True, with the last error ERROR_SHARING_VIOLATION, when the file is in use.
bool refused_in_use(std::u16string_view device_path);

} // namespace device::client
