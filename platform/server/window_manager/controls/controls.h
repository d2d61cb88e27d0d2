// The platform's built-in controls, each implemented in its own file with its descriptor: the
// default procedure behind DefWindowProcW, the dialog frame, the classes programs create, the
// menu bar with its soft keys and popups, the taskbar's button for a dialog and the message box.
// Their procedures run in the server and hand what they do not handle to the default procedure.
#pragma once

#include "control_descriptor.h"

namespace device::server {

extern const ControlDescriptor default_window; // DefWindowProcW's handling
extern const ControlDescriptor dialog_frame;
extern const ControlDescriptor button_control;
extern const ControlDescriptor edit_control;
extern const ControlDescriptor static_control;
extern const ControlDescriptor list_box_control;
extern const ControlDescriptor scroll_bar_control;
extern const ControlDescriptor menu_bar_control;
extern const ControlDescriptor soft_key_control;
extern const ControlDescriptor menu_popup_control;
extern const ControlDescriptor menu_item_control;
extern const ControlDescriptor taskbar_button_control;
extern const ControlDescriptor message_box_control;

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
