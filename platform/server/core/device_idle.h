// Whether the device has nothing left to do until something reaches it from outside: a person's
// input, the device tool, a program's timer.
#pragma once

#include "device.h"

namespace device::server {

// True when every device program waits, in a wait without a deadline of its own, with nothing
// queued for it (no message, no call handed over) and none of its procedures running for
// another, and no program is starting or ending. A program that sleeps or waits with a time-out
// is busy: something happens when its time comes.
bool device_is_idle(Device& device);

} // namespace device::server
