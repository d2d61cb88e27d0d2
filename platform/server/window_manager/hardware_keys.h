// The device's keys as the device tool presses them. The Back key and the soft keys act on the
// foreground window's menu bar; Enter and the arrows act as the dialog manager does in a dialog
// (Enter clicks a focused push button or sends IDOK, the arrows move the focus from tab stop to
// tab stop) and arrive as WM_KEYDOWN and WM_KEYUP elsewhere; typed text arrives at the focused
// window as WM_CHAR, one character at a time. `done` gets an error text, empty on success, once
// every window involved has answered.
#pragma once

#include "../core/device.h"

#include <functional>
#include <string>

namespace device::server {

void press_key(Device& device, protocol::HardwareKey key, const std::u16string& text,
               std::function<void(std::string)> done);

} // namespace device::server
