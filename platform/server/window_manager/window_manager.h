// The window manager on a device: its built-in control classes, and the hooks through which it
// takes part in every window's life (core/window_manager_hooks.h). The server installs it once,
// on the device it has just made.
#pragma once

#include "../core/device.h"

namespace device::server {

void install_window_manager(Device& device);

} // namespace device::server
