// Answering the waits whose condition has come true, and handing queued calls to the clients
// that wait, until nothing more changes. Only the clients the device's Waits name are looked at.
#pragma once

#include "device.h"

namespace device::server {

void settle(Device& device);

} // namespace device::server
