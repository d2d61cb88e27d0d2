/*
 * Walks the one list of built-in controls to register the classes programs may create, for process
 * 0, and to look a control up by its atom.
 */
#include "builtin_controls.h"

#include "../../core/device.h"

namespace device::server {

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
        // Controls without an atom hold 0, so a lookup of 0 must match none of them.
        if (control->atom != 0 && control->atom == atom) {
            return control;
        }
    }
    return nullptr;
}

} // namespace device::server
