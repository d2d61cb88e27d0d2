// The device server's event loop: one thread, one poll, no timers that tick.
#pragma once

#include "device.h"

#include <functional>

namespace device::server {

// What the layers above the core give the loop: what they set up on the device it makes, and how
// a request frame from a client is run.
struct LoopLayers {
    std::function<void(Device&)> set_up;
    std::function<void(Device&, Client&, const Frame&)> run_request;
};

// Serves the device until it is switched off. Writes one empty byte to `ready_fd` once it
// listens, or an error message when it cannot.
int run_event_loop(DeviceSettings settings, int ready_fd, const LoopLayers& layers);

} // namespace device::server
