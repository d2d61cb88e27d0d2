// For the device's own programs that work on the device's files as a whole (the installer): the
// host folder that is the device's file system, to look device paths up in with
// common/device_files.h.
#pragma once

#include <filesystem>

namespace device::programs {

std::filesystem::path file_system_root();

} // namespace device::programs
