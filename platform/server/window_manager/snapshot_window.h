// The typed snapshot of a window and its children, as the device tool's queries, waits and
// screen renderer read it.
#pragma once

#include "../core/device.h"

#include "../../protocol/window_snapshot.h"

namespace device::server {

protocol::WindowSnapshot snapshot_window(const Device& device, const Window& window);
// Every top-level window with its children, bottom first, in time proportional to their number.
std::vector<protocol::WindowSnapshot> snapshot_top_level_windows(const Device& device);

} // namespace device::server
