// Activation as the device's window manager keeps it. One top-level window is active: the
// foreground window, which takes the keys and whose caption the taskbar shows. Each top-level
// window belongs to a group, its root owner and every window owned by it at any depth (its menu
// bar, its taskbar button, its dialogs and message boxes); a group moves in the z-order as one
// (WindowTree::bring_to_top). Activation tells the window that loses it and the one that gains
// it, as desktop windows hear of it: WM_NCACTIVATE and WM_ACTIVATE to each (lParam: the other
// window), then the focus moves.
#pragma once

#include "../../core/device.h"

#include <functional>

namespace device::server {

// Whether a top-level window can be made active: visible, enabled, not going, and not one of
// the bars and buttons that only go with their owner, nor the shell's own windows.
bool can_be_active(const Device& device, const Window& window);

// What becomes of the focus when a window is activated.
enum class FocusOnActivation : std::uint8_t {
    Restore, // on the window itself, or for a dialog back on the control that had it
    Leave,   // where it is: the caller moves it next (SetFocus activating the window first)
};

// `target` is made the foreground window: its top-level window, brought to the top with its
// group. The window that was active remembers where its focus was. With 0 no window is the
// foreground any more: the one that was is only deactivated. A dialog given the focus itself
// passes it on to its first tab stop (its default procedure does).
void set_foreground(Device& device, WindowHandle target, std::function<void()> done,
                    FocusOnActivation focus = FocusOnActivation::Restore);

// The stylus pressed on `window`, part of a top-level window that is not active but can be:
// WM_MOUSEACTIVATE to it (wParam: its top-level window; lParam: HTCLIENT and WM_LBUTTONDOWN),
// then, as its answer says, that window is activated (WM_ACTIVATE with WA_CLICKACTIVE). `done`
// hears whether the press itself goes on to the window (not when the answer eats it). With any
// other window, `done(true)` at once.
void activate_by_tap(Device& device, WindowHandle window, std::function<void(bool)> done);

// `leaving` is about to end or be hidden. When it is the active window, its owner becomes active
// when it can, otherwise the frontmost top-level window that can; with none, no window is.
void activate_next(Device& device, WindowHandle leaving, std::function<void()> done);

} // namespace device::server
