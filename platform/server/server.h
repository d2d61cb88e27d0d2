// The device server: the core's event loop, with the window manager installed on its device and
// the request handlers answering its peers. The layers, lowest first: core/,
// window_manager/services/, window_manager/controls/, the rest of window_manager/, requests/; a
// file includes only its own layer and the layers below it (.ci/layer-check).
#pragma once

#include "core/device.h"
#include "core/display.h"

namespace device::server {

// Serves the device until it is switched off. Writes one empty byte to `ready_fd` once it
// listens, or an error message when it cannot.
int run_server(DeviceSettings settings, int ready_fd);

} // namespace device::server
