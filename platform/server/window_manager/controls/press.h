// A control the stylus presses and releases (a button, a soft key, a popup's item, a taskbar
// button): the stylus-down on it presses it, and the stylus-up acts only when it ends a press
// made on the control; a stylus-up alone, after a press elsewhere, does nothing.
#pragma once

#include "../../../include/device_constants.h"

#include <cstdint>

namespace device::server {

struct Press {
    bool pressed = false;

    // Takes WM_LBUTTONDOWN or WM_LBUTTONUP: true for the stylus-up that ends a press.
    bool take(std::uint32_t message) {
        bool was_pressed = pressed;
        pressed = message == WM_LBUTTONDOWN;
        return message == WM_LBUTTONUP && was_pressed;
    }
};

} // namespace device::server
