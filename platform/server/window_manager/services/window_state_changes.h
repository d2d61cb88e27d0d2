// Changes of a window's state that the device announces to the window with messages: the focus
// (WM_KILLFOCUS, WM_SETFOCUS), enabling (WM_ENABLE) and its place (WM_MOVE, WM_SIZE). Each calls
// `done` once every message has been answered.
#pragma once

#include "../../core/device.h"
#include "../../core/sent_messages.h"

#include <functional>

namespace device::server {

// The top-level window that a window is part of, or 0.
WindowHandle top_level_of(const Device& device, WindowHandle window);

void set_focus(Device& device, WindowHandle target, std::function<void()> done);
void set_enabled(Device& device, WindowHandle window, bool enable, std::function<void()> done);
void move_window(Device& device, WindowHandle window, Rect place, bool move, bool resize,
                 std::function<void()> done);

} // namespace device::server
