// The typed snapshot of a window and its children, and the JSON the device tool prints of it:
// the one place where the window tree becomes JSON (the fields are listed in
// docs/device-tool.md).
#pragma once

#include "../core/device.h"

#include "../../protocol/window_snapshot.h"

namespace device::server {

protocol::WindowSnapshot snapshot_window(const Device& device, const Window& window);
// Every top-level window with its children, bottom first, in time proportional to their number.
std::vector<protocol::WindowSnapshot> snapshot_top_level_windows(const Device& device);
Json window_json(const protocol::WindowSnapshot& snapshot);

} // namespace device::server
