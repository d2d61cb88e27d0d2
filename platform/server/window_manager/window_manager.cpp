/*
 * Connects the window manager to the device core by registering the built-in classes and filling
 * the callbacks prepare_window, window_leaving and run_control; the lambdas capture nothing and
 * work on the device passed to them, and `done` is handed on to whatever finishes the work.
 */
#include "window_manager.h"

#include "activation.h"
#include "window_scroll_bar.h"

#include "controls/builtin_controls.h"

#include <utility>

namespace device::server {

void install_window_manager(Device& device) {
    register_builtin_classes(device);
    device.prepare_window = give_initial_scroll_bar;
    device.window_leaving = [](Device& device, WindowHandle leaving, std::function<void()> done) {
        activate_next(device, leaving, std::move(done));
    };
    device.run_control = [](Device& device, const ControlDescriptor& control, WindowHandle window,
                            std::uint32_t message, std::uint64_t wparam, std::int64_t lparam,
                            protocol::MessageData data, CallCompletion done) {
        control.procedure(device, window, message, wparam, lparam, std::move(data),
                          std::move(done));
    };
}

} // namespace device::server
