// A soft key's popup: a topmost window of class "MenuPopup" above the menu bar (text: the key's
// label) with one "MenuItem" child per item of its menu (id: the item's command). A tap on an
// item that can be chosen, or the Enter key on the highlighted one, closes the popup and sends
// WM_COMMAND with the item's command to the popup's owner; the up and down keys move the
// highlight; a tap anywhere else closes it without a command. One popup is open at a time.
#pragma once

#include "../../core/device.h"

#include <functional>
#include <optional>

namespace device::server {

// Opens the popup of `menu` above the key `key_window` of menu bar `bar`, for `owner`; the
// menu's items as they are now. Nothing opens when the menu or the key is gone.
void open_menu_popup(Device& device, WindowHandle bar, WindowHandle key_window, WindowHandle owner,
                     MenuHandle menu);
// The open popup, or 0.
// Places the open popup above the soft key it opened from, at the bar's top: when it opens and
// when the screen turns.
void place_menu_popup(Device& device);
WindowHandle open_menu_popup_window(const Device& device);
// The open popup's menu bar and menu, when one is open.
std::optional<std::pair<WindowHandle, MenuHandle>> open_menu_popup_source(const Device& device);
void close_menu_popup(Device& device, std::optional<std::uint32_t> command);
// The stylus went down on `target`: outside the open popup and its menu bar's keys it closes
// the popup, and the tap is spent on that (true).
bool close_menu_popup_for_tap(Device& device, WindowHandle target);
// Up, down and Enter (VK_UP, VK_DOWN, VK_RETURN) while a popup is open go to it (true).
bool menu_popup_takes_key(Device& device, std::uint32_t key, std::function<void()> done);

} // namespace device::server
