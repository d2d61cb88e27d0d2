// The device server's event loop: one thread, one poll, no timers that tick.
#pragma once

#include "device.h"

namespace device::server {

// Serves the device until it is switched off. Writes one empty byte to `ready_fd` once it
// listens, or an error message when it cannot.
int run_server(DeviceSettings settings, int ready_fd);

} // namespace device::server
