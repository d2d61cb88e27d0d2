// Every built-in control of the platform, in one list: the classes every program may create
// ("Button", "Edit", "Static", "ListBox", "ScrollBar") and the platform's own windows. Each is
// defined with its procedure in its own file of this folder; a new control is that file and its
// line here. Registration and the dialog templates' class atoms come from this list.
#pragma once

#include "../../core/control_descriptor.h"

#include <array>
#include <cstdint>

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

inline constexpr std::array builtin_controls = {
    &default_window,      &dialog_frame,       &button_control,     &edit_control,
    &static_control,      &list_box_control,   &scroll_bar_control, &menu_bar_control,
    &soft_key_control,    &menu_popup_control, &menu_item_control,  &taskbar_button_control,
    &message_box_control,
};

// Registers the classes programs may create by name, for every process.
void register_builtin_classes(Device& device);

// The control a dialog template's class atom stands for (0x0080 Button ... 0x0084 ScrollBar).
const ControlDescriptor* control_of_atom(std::uint16_t atom);

} // namespace device::server
