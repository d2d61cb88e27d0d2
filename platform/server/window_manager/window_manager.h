// The window manager on a device: its built-in control classes, and what it adds to the making of
// every window. The server installs it once, on the device it has just made.
#pragma once

#include "../core/device.h"

namespace device::server {

void install_window_manager(Device& device);

} // namespace device::server
