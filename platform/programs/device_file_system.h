// For the device's own programs that work on the device's files as a whole (the installer): the
// host folder that is the device's file system, to look device paths up in with
// common/device_files.h.
#pragma once

#include <filesystem>
#include <string_view>

namespace device::programs {

std::filesystem::path file_system_root();

// Whether a running program or a library one has loaded comes from the device file at this
// path: such a file cannot be deleted, moved or opened for writing (ERROR_SHARING_VIOLATION).
bool file_in_use(std::u16string_view device_path);

} // namespace device::programs
