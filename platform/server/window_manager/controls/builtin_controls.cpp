/*
 * Holds the table of control descriptors and answers questions from it: which classes to register,
 * and which control an atom names. A window's control is found through its procedure chain
 * instead, so it does not depend on the class name.
 */
#include "builtin_controls.h"

#include "controls.h"

#include <array>

namespace device::server {

namespace {

// The size must match the list: a count too high leaves null entries, which the loops below
// dereference.
const std::array<const ControlDescriptor*, 13> builtin_controls = {
    &default_window,      &dialog_frame,       &button_control,     &edit_control,
    &static_control,      &list_box_control,   &scroll_bar_control, &menu_bar_control,
    &soft_key_control,    &menu_popup_control, &menu_item_control,  &taskbar_button_control,
    &message_box_control,
};

} // namespace

void register_builtin_classes(Device& device) {
    for (const ControlDescriptor* control : builtin_controls) {
        if (control->registered) {
            device.windows.register_class(0,
                                          WindowClass{std::u16string(control->class_name),
                                                      device.procedures.of_builtin(*control), 0});
        }
    }
}

const ControlDescriptor* control_of_atom(std::uint16_t atom) {
    for (const ControlDescriptor* control : builtin_controls) {
        // Atom 0 marks a control that templates cannot name, so it must not match.
        if (control->atom != 0 && control->atom == atom) {
            return control;
        }
    }
    return nullptr;
}

const ControlDescriptor* builtin_control_of(const Device& device, const Window& window) {
    if (window.procedures.empty()) {
        return nullptr;
    }
    // The front of the chain is its bottom, so procedures added later do not hide the control.
    const Procedure* bottom = device.procedures.find(window.procedures.front());
    return bottom != nullptr ? bottom->builtin : nullptr;
}

bool runs_control(const Device& device, WindowHandle handle, const ControlDescriptor& control) {
    const Window* window = device.windows.inspect(handle);
    // Descriptors are compared by address, so each control needs exactly one descriptor object.
    return window != nullptr && builtin_control_of(device, *window) == &control;
}

} // namespace device::server
