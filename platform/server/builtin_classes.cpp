/*
 * One table ties each control class's atom and name to its server-side procedure. Registration and
 * the atom lookup both read it, so a new row reaches both, while builtin_kind_of goes the other
 * way, from a window back to its procedure.
 */
#include "builtin_classes.h"

#include "../common/text.h"

#include <array>

namespace device::server {

namespace {

struct BuiltinClass {
    std::uint16_t atom;
    const char16_t* name;
    BuiltinProcedure procedure;
};

constexpr std::array<BuiltinClass, 5> builtin_classes = {{
    {0x0080, u"Button", BuiltinProcedure::Button},
    {0x0081, u"Edit", BuiltinProcedure::Edit},
    {0x0082, u"Static", BuiltinProcedure::Static},
    {0x0083, u"ListBox", BuiltinProcedure::ListBox},
    {0x0084, u"ScrollBar", BuiltinProcedure::ScrollBar},
}};

} // namespace

void register_builtin_classes(Device& device) {
    for (const auto& builtin : builtin_classes) {
        device.windows.register_class(
            0, WindowClass{builtin.name, device.procedures.of_builtin(builtin.procedure), 0});
    }
}

std::optional<std::u16string> builtin_class_of_atom(std::uint16_t atom) {
    for (const auto& builtin : builtin_classes) {
        if (builtin.atom == atom) {
            return builtin.name;
        }
    }
    return std::nullopt;
}

// The front of the chain is its bottom, so procedures stacked on top do not change the kind
// reported. An empty chain or an id that is not found gives None.
BuiltinProcedure builtin_kind_of(const Device& device, const Window& window) {
    if (window.procedures.empty()) {
        return BuiltinProcedure::None;
    }
    const Procedure* bottom = device.procedures.find(window.procedures.front());
    return bottom != nullptr ? bottom->builtin : BuiltinProcedure::None;
}

} // namespace device::server
