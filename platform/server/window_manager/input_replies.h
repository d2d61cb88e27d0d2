// When the device tool's stylus, key and typing requests are answered: once every procedure the
// input caused has run, in whichever process runs it (a procedure that replaced a window's own,
// in another process, included), or once the program that took it waits in a modal loop it
// opened for it (a message box or a dialog), which stays until a person answers it, or in a
// tap-and-hold gesture that the stylus's next move decides.
#pragma once

#include "../core/device.h"

namespace device::server {

// How many modal loops (message boxes and dialogs) the process is in, one inside the other.
std::size_t modal_depth(const Device& device, pid_t pid);

// The process waits for a procedure it called in another process, which has not finished and
// does not wait for a person inside the call (a modal loop, a tap-and-hold gesture).
bool waits_on_procedure_elsewhere(const Device& device, pid_t pid);

// The process waits in a message box, or in a dialog's loop that it opened since it was in
// `depth_before` modal loops, or for a procedure elsewhere that does either.
bool waits_in_modal_loop_since(const Device& device, pid_t pid, std::size_t depth_before);

} // namespace device::server
