// What the built-in controls share: their procedures run in the server and hand what they do not
// handle to the default procedure (DefWindowProcW's handling), and answer a call with a value.
// builtin_controls.h lists the controls.
#pragma once

#include "../../core/control_windows.h"

#include <utility>

namespace device::server {

// The default handling (DefWindowProcW's) of a message.
void run_default_procedure(Device& device, WindowHandle window, std::uint32_t message,
                           std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                           CallCompletion done);

inline protocol::ProcedureResult answer_with(std::int64_t value, protocol::MessageData data = {}) {
    return protocol::ProcedureResult{value, std::move(data)};
}

// A group box only frames the controls inside it: taps go through it to them.
bool is_group_box(const Device& device, const Window& window);

} // namespace device::server
