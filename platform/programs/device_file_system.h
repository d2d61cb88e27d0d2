// For the device's own programs that work on the device's files as a whole (the installer): the
// host folders of the device this program runs on: its file system, to look device paths up in
// with common/device_files.h, and its root, where the device keeps its file attributes.
#pragma once

#include "../common/device_files.h"

namespace device::programs {

DeviceLayout device_layout();

} // namespace device::programs
