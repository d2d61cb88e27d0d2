// The soft-key menu bar at the bottom of the screen: a topmost window of class "menu_worker"
// that its owner window owns, with one child of class "SoftKey" per button (id: the button's
// command, text: its label). Pressing a soft key sends WM_COMMAND with its command to the owner,
// or, for a key with a popup, sends WM_INITMENUPOPUP to the owner and opens the popup: a
// topmost window of class "MenuPopup" (text: the key's label) with one "MenuItem" child per
// item, whose tap closes the popup and sends WM_COMMAND with the item's id to the owner.
#pragma once

#include "../../core/device.h"

#include <functional>

namespace device::server {

Result<WindowHandle> create_menu_bar(Device& device, pid_t caller,
                                     const protocol::CreateMenuBarRequest& request);
// The newest menu bar that `owner` owns, or 0.
WindowHandle find_menu_bar(const Device& device, WindowHandle owner);
std::size_t soft_key_count(const Device& device, WindowHandle bar);
void press_soft_key(Device& device, WindowHandle bar, std::size_t index,
                    std::function<void()> done);
// Closes the bar's open popup, if any; true when there was one.
bool close_open_popup(Device& device, WindowHandle bar);
// The Back key for the foreground window: WM_HOTKEY to the bar's owner when SHCMBM_OVERRIDEKEY
// asked for it, and the default unless it asked for none: WM_CLOSE to a foreground dialog. An
// open popup is closed instead.
void press_back_key(Device& device, std::function<void()> done);

} // namespace device::server
