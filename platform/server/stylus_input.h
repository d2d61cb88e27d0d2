// The stylus acting on the screen: hit-testing and the mouse messages the device posts.
#pragma once

#include "device.h"

namespace device::server {

void apply_stylus(Device& device, protocol::StylusAction action, std::int32_t x, std::int32_t y);

} // namespace device::server
