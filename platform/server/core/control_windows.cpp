#include "control_windows.h"

#include <utility>

namespace device::server {

const ControlDescriptor* builtin_control_of(const Device& device, const Window& window) {
    if (window.procedures.empty()) {
        return nullptr;
    }
    const Procedure* bottom = device.procedures.find(window.procedures.front());
    return bottom != nullptr ? bottom->builtin : nullptr;
}

bool runs_control(const Device& device, WindowHandle handle, const ControlDescriptor& control) {
    const Window* window = device.windows.inspect(handle);
    return window != nullptr && builtin_control_of(device, *window) == &control;
}

Window window_running(Device& device, const ControlDescriptor& control, std::u16string text,
                      pid_t pid) {
    Window window;
    window.class_name = control.class_name;
    window.text = std::move(text);
    window.owner_pid = pid;
    window.procedures = {device.procedures.of_builtin(control)};
    return window;
}

} // namespace device::server
