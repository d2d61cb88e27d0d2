// The server's handler for every request, one each. A handler answers at once, or defers its
// answer with answer_when until a condition holds, or refuses a request that no well-behaved
// peer sends (the connection then ends; the server goes on). Who may send a request is checked
// before its handler runs (protocol.h).
#pragma once

#include "../core/answers.h"
#include "../core/device.h"

namespace device::server {

#define DEVICE_DECLARE_HANDLER(name, ...)                                                          \
    Outcome<protocol::name##Request> handle(Device& device, Client& client,                        \
                                            const protocol::name##Request& request);
DEVICE_REQUESTS(DEVICE_DECLARE_HANDLER)
#undef DEVICE_DECLARE_HANDLER

// Runs one request frame from a client.
void dispatch_request(Device& device, Client& client, const Frame& frame);

} // namespace device::server
