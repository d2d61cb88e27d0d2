// Whether the device has nothing left to do until something reaches it from outside: a person's
// input, the device tool, a program's timer.
#pragma once

#include "device.h"

namespace device::server {

// True when every device program waits, in a wait without a deadline of its own, with nothing
// queued for it (no message, no call handed over), no program is starting or ending, and no
// activation is under way. The wait may be a modal loop inside one of its procedures (a message
// box, a dialog, a menu, a nested GetMessage): that program waits for input too. A program that
// sleeps or waits with a time-out is busy: something happens when its time comes.
bool device_is_idle(Device& device);

// The same for one program: it has started and waits for input, with nothing queued for it.
bool program_is_idle(Device& device, pid_t pid);

// The program is ready for what a person does next, with no activation under way: it waits for
// input, or, having no window, it waits at all (a program without a window takes no input).
bool program_is_ready(Device& device, pid_t pid);

} // namespace device::server
