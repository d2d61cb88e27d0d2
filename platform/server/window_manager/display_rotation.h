// Turning the screen between portrait and landscape, as the device does when the user rotates
// it: the taskbar, the menu bars and the dialogs' taskbar buttons follow the new edges, and every
// dialog that asked to fill the screen is resized to the new space and told with WM_SIZE.
#pragma once

#include "../core/device.h"

#include <functional>

namespace device::server {

// `done` is called once every window told of its new place has answered; nothing changes when
// the screen already stands that way.
void rotate_display(Device& device, bool landscape, std::function<void()> done);

} // namespace device::server
