// Every built-in control of the platform, from the one list of them (DEVICE_BUILTIN_CONTROLS in
// protocol/window_snapshot.h, beside the kinds they give their windows): the classes every
// program may create ("Button", "Edit", "Static", "ListBox", "ScrollBar") and the platform's own
// windows. Each is defined with its procedure in its own file of this folder. Registration and
// the dialog templates' class atoms come from this list.
#pragma once

#include "../../core/control_descriptor.h"

#include <array>
#include <cstdint>

namespace device::server {

#define DEVICE_DECLARE_CONTROL(kind, descriptor) extern const ControlDescriptor descriptor;
DEVICE_BUILTIN_CONTROLS(DEVICE_DECLARE_CONTROL)
#undef DEVICE_DECLARE_CONTROL

inline constexpr std::array builtin_controls = {
#define DEVICE_LIST_CONTROL(kind, descriptor) &descriptor,
    DEVICE_BUILTIN_CONTROLS(DEVICE_LIST_CONTROL)
#undef DEVICE_LIST_CONTROL
};

// Registers the classes programs may create by name, for every process.
void register_builtin_classes(Device& device);

// The control a dialog template's class atom stands for (0x0080 Button ... 0x0084 ScrollBar).
const ControlDescriptor* control_of_atom(std::uint16_t atom);

} // namespace device::server
