// The standard vertical scroll bar of a window (WS_VSCROLL) on the device: which windows keep
// one, the style bit that follows whether it shows, where it stands on the screen, and what the
// stylus and the keys do on it. Every action reaches the window as WM_VSCROLL with its scroll
// code (lParam 0), sent as the device's own scroll bar sends it; the bar never moves its own
// position, so the window's procedure decides where it goes.
#pragma once

#include "../../core/device.h"

#include <functional>

namespace device::server {

// A window made with WS_VSCROLL starts with the bar 0 .. 100, shown. The built-in controls that
// scroll themselves (a list box) keep no such bar.
void give_initial_scroll_bar(const Device& device, Window& window);
// Stores a changed bar on the window; WS_VSCROLL goes and comes with it.
void store_scroll_bar(Window& window, const ScrollBarState& bar);

// The shown bar of `hit` or of one of its parents that lies under the screen point, parents
// first, as a parent's bar stands over its children; 0 when there is none.
WindowHandle scroll_bar_under(const Device& device, WindowHandle hit, std::int32_t x,
                              std::int32_t y);
// Whether a press of the stylus on a window's bar is going on.
bool scroll_bar_pressed(const Device& device, WindowHandle window);
// The stylus acting on the bar of `window`: down on an arrow or a page area scrolls by a line or
// a page, down on the thumb takes it, a move drags it (SB_THUMBTRACK at each new position), the
// lift ends the action (SB_THUMBPOSITION after a drag, then SB_ENDSCROLL). `done` is called once
// the window has answered.
void apply_stylus_to_scroll_bar(Device& device, WindowHandle window, protocol::StylusAction action,
                                std::int32_t y, std::function<void()> done);

// The page and Home/End keys: scroll the foreground window when it has a bar that can move
// (SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM, then SB_ENDSCROLL). False when it has none.
bool scroll_by_key(Device& device, protocol::HardwareKey key, std::function<void()> done);

} // namespace device::server
