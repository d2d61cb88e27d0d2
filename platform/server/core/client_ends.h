// A connection's end: everything its process held is let go, the calls waiting for it are
// answered with an error so that no sender hangs, and its windows go with it.
#pragma once

#include "device.h"

#include <string_view>

namespace device::server {

// A connection has closed or misbehaved.
void disconnect(Device& device, Client& client);
// Ends the connection of a peer whose request the server could not carry out, and says why in
// the server's log: whatever one client makes go wrong stays with that client.
void cut_off(Device& device, Client& client, std::string_view reason);
// The host process has ended.
void process_ended(Device& device, ProcessRecord& process);

} // namespace device::server
