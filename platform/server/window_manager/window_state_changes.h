// Changes of a window's state that the device announces to the window with messages: the focus
// (WM_KILLFOCUS, WM_SETFOCUS), enabling (WM_ENABLE) and its place (WM_MOVE, WM_SIZE). Each calls
// `done` once every message has been answered.
#pragma once

#include "../core/device.h"
#include "../core/message_sequences.h"

#include <functional>

namespace device::server {

// The top-level window that a window is part of, or 0.
WindowHandle top_level_of(const Device& device, WindowHandle window);
// Whether `window` is `ancestor` or one of its children, at any depth.
bool is_within(const Device& device, WindowHandle window, WindowHandle ancestor);

void set_focus(Device& device, WindowHandle target, std::function<void()> done);
void set_enabled(Device& device, WindowHandle window, bool enable, std::function<void()> done);
void move_window(Device& device, WindowHandle window, Rect place, bool move, bool resize,
                 std::function<void()> done);
// What a window that has just been created hears of its size and place: WM_SIZE, then WM_MOVE.
std::vector<SentMessage> first_place_messages(const Window& window);

} // namespace device::server
