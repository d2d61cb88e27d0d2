// Every built-in control of the platform, in one table: the classes every program may create
// ("Button", "Edit", "Static", "ListBox", "ScrollBar") and the platform's own windows.
#pragma once

#include "control_descriptor.h"

#include <cstdint>

namespace device::server {

// Registers the classes programs may create by name, for every process.
void register_builtin_classes(Device& device);

// The control a dialog template's class atom stands for (0x0080 Button ... 0x0084 ScrollBar).
const ControlDescriptor* control_of_atom(std::uint16_t atom);

} // namespace device::server
