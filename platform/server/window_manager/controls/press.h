// A control the stylus presses and releases (a button, a soft key, a popup's item, a taskbar
// button): the stylus-down on it presses it, and the stylus-up acts only when it ends a press
// made on the control; a stylus-up alone, after a press elsewhere, does nothing.
#pragma once

#include "controls.h"

#include "../../../include/device_constants.h"

#include <cstdint>
#include <functional>
#include <utility>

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

// What a control that only a press acts on does when the press ends on its enabled window;
// `done` once that is over.
using PressAction = void (*)(Device& device, const Window& window, std::function<void()> done);

// The procedure of a control that only a press acts on (a soft key, a popup's item): the stylus
// going down and up is answered with 0, once `act` is over when it ends a press on the enabled
// window; every other message goes to the default procedure.
template <PressAction act>
void run_press_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                         std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                         CallCompletion done) {
    Window* window = device.windows.find(handle);
    if (window == nullptr || (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP)) {
        run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                              std::move(done));
        return;
    }
    if (!ensure_state<Press>(*window).take(message) || !window->enabled()) {
        done(answer_with(0));
        return;
    }
    act(device, *window, [done] { done(answer_with(0)); });
}

} // namespace device::server
