// The built-in control a window of the device runs, the state it keeps there, and a new window
// of the platform's own that runs one.
#pragma once

#include "control_descriptor.h"
#include "device.h"

#include <string>
#include <sys/types.h>

namespace device::server {

// The built-in control a window runs at the bottom of its procedure chain, if any.
const ControlDescriptor* builtin_control_of(const Device& device, const Window& window);
bool runs_control(const Device& device, WindowHandle window, const ControlDescriptor& control);

// A new window of the platform's own that the control runs, with its text, owned by `pid`.
Window window_running(Device& device, const ControlDescriptor& control, std::u16string text,
                      pid_t pid);

template <class State> State* state_of(Device& device, WindowHandle handle) {
    Window* window = device.windows.find(handle);
    return window != nullptr ? state_of<State>(*window) : nullptr;
}
template <class State> const State* state_of(const Device& device, WindowHandle handle) {
    const Window* window = device.windows.inspect(handle);
    return window != nullptr ? state_of<State>(*window) : nullptr;
}

} // namespace device::server
