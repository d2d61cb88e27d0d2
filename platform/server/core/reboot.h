// A soft reset, carried out by the device itself: every program is ended, and once the last one
// has ended the shell starts again, whether or not the one who asked still waits for it.
#pragma once

#include "device.h"

#include <cstdint>

namespace device::server {

// Ends every running program and gives the reset's number; with none running it is over at
// once. A reset asked for while another is under way is over with it.
std::uint64_t begin_reboot(Device& device);
// Called after a program has ended: the reset under way is over when none runs any more.
void finish_reboot_when_quiet(Device& device);

} // namespace device::server
