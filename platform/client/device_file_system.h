// For the device's own programs that work on the device's files as a whole (the installer): the
// host folders of the device this program runs on: its file system, to look device paths up in
// with common/device_files.h, and its root, where the device keeps its file attributes.
#pragma once

#include "../common/device_files.h"
#include <filesystem>
#include <string_view>

namespace device::programs {

DeviceLayout device_layout();

// Whether a running program or a library one has loaded comes from the device file at this
// path: such a file cannot be deleted, moved or opened for writing (ERROR_SHARING_VIOLATION).
bool file_in_use(std::u16string_view device_path);

} // namespace device::programs
