// The window procedures of the platform itself, which run in the server: the default handling
// behind DefWindowProcW and the platform's own windows.
#pragma once

#include "device.h"

namespace device::server {

void run_builtin_procedure(Device& device, BuiltinProcedure procedure, WindowHandle window,
                           std::uint32_t message, std::uint64_t wparam, std::int64_t lparam,
                           protocol::MessageData data, CallCompletion done);

// The state of a platform window that the device tool shows beside the common fields.
void add_builtin_window_fields(const Device& device, const Window& window, Json& json);

} // namespace device::server
