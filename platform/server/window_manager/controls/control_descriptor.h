// A built-in control: a kind of window the platform itself runs, in the server. Its descriptor
// gives the class it is known by, the procedure that runs it and what the window snapshot shows
// of it; its state is kept on the window (Window::control) and goes with it. Each control has its
// descriptor in the file that implements it, and builtin_controls.cpp lists them all, so a new
// control is one file and one entry there.
#pragma once

#include "../../core/device.h"

#include "../../../protocol/window_snapshot.h"

#include <any>
#include <cstdint>
#include <string_view>

namespace device::server {

using ControlProcedure = void (*)(Device& device, WindowHandle window, std::uint32_t message,
                                  std::uint64_t wparam, std::int64_t lparam,
                                  protocol::MessageData data, CallCompletion done);
using ControlSnapshot = void (*)(const Device& device, const Window& window,
                                 protocol::WindowSnapshot& snapshot);

struct ControlDescriptor {
    protocol::WindowKind kind = protocol::WindowKind::Plain; // what the window snapshot says it is
    std::u16string_view class_name;
    // Programs may create it by its class name (CreateWindowExW, dialog templates).
    bool registered = false;
    std::uint16_t atom = 0; // its class atom in dialog templates; 0 when templates cannot name it
    ControlProcedure procedure = nullptr;
    ControlSnapshot snapshot = nullptr; // null: nothing beyond the common fields
    // In a dialog the up and down keys go to it rather than move the focus (a list moves its
    // selection with them).
    bool wants_arrows = false;
};

// The built-in control a window runs at the bottom of its procedure chain, if any.
const ControlDescriptor* builtin_control_of(const Device& device, const Window& window);
bool runs_control(const Device& device, WindowHandle window, const ControlDescriptor& control);

// A new window of the platform's own that the control runs, with its text, owned by `pid`.
inline Window window_running(Device& device, const ControlDescriptor& control, std::u16string text,
                             pid_t pid) {
    Window window;
    window.class_name = control.class_name;
    window.text = std::move(text);
    window.owner_pid = pid;
    window.procedures = {device.procedures.of_builtin(control)};
    return window;
}

// The state a control keeps on its window, if the window holds one of that type.
template <class State> State* state_of(Window& window) {
    return std::any_cast<State>(&window.control);
}
template <class State> const State* state_of(const Window& window) {
    return std::any_cast<State>(&window.control);
}
template <class State> State* state_of(Device& device, WindowHandle handle) {
    Window* window = device.windows.find(handle);
    return window != nullptr ? state_of<State>(*window) : nullptr;
}
template <class State> const State* state_of(const Device& device, WindowHandle handle) {
    const Window* window = device.windows.inspect(handle);
    return window != nullptr ? state_of<State>(*window) : nullptr;
}
// The state, made fresh the first time a control needs it.
template <class State> State& ensure_state(Window& window) {
    if (state_of<State>(window) == nullptr) {
        window.control = State{};
    }
    return *state_of<State>(window);
}

} // namespace device::server
