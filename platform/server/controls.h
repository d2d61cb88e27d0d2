// The procedures of the platform's own windows that are not part of the core: the built-in
// controls, the dialog frame, the menu bar with its soft keys and popups, and the taskbar's
// button for a dialog. They run in the server, have the signature of run_builtin_procedure, and
// hand what they do not handle themselves to the default procedure.
#pragma once

#include "device.h"

namespace device::server {

#define DEVICE_CONTROL_PROCEDURE(name)                                                             \
    void name(Device& device, WindowHandle window, std::uint32_t message, std::uint64_t wparam,    \
              std::int64_t lparam, protocol::MessageData data, CallCompletion done)

DEVICE_CONTROL_PROCEDURE(run_button_procedure);
DEVICE_CONTROL_PROCEDURE(run_edit_procedure);
DEVICE_CONTROL_PROCEDURE(run_dialog_procedure);
DEVICE_CONTROL_PROCEDURE(run_menu_bar_procedure);
DEVICE_CONTROL_PROCEDURE(run_soft_key_procedure);
DEVICE_CONTROL_PROCEDURE(run_menu_item_procedure);
DEVICE_CONTROL_PROCEDURE(run_taskbar_button_procedure);
// The default handling (DefWindowProcW's) of a message.
DEVICE_CONTROL_PROCEDURE(run_default_procedure);

#undef DEVICE_CONTROL_PROCEDURE

inline protocol::ProcedureResult answer_with(std::int64_t value, protocol::MessageData data = {}) {
    return protocol::ProcedureResult{value, std::move(data)};
}

// The fields the device tool shows of these windows (check state, text limit, menu bar, ...).
void add_control_fields(const Device& device, const Window& window, Json& json);

} // namespace device::server
