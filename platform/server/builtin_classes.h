// The window classes of the platform's own controls, which every program may create: "Button",
// "Edit", "Static", "ListBox" and "ScrollBar", each with its procedure in the server.
#pragma once

#include "device.h"

#include <optional>
#include <string>

namespace device::server {

void register_builtin_classes(Device& device);

// The class a dialog template's class atom stands for (0x0080 Button ... 0x0084 ScrollBar).
std::optional<std::u16string> builtin_class_of_atom(std::uint16_t atom);

// Which built-in procedure a window runs at the bottom of its chain, if any.
BuiltinProcedure builtin_kind_of(const Device& device, const Window& window);

} // namespace device::server
