// Who is at the other end of a connection to the device's socket: the device tool role is only
// for processes that the device did not start, neither its programs nor what they start.
#pragma once

#include "processes.h"

#include <sys/types.h>

namespace device::server {

// True when `pid` is a running device program, the server itself, or a process started by one
// of them (its parents, as the host keeps them, lead to one).
bool started_by_device(const ProcessTable& processes, pid_t pid);

} // namespace device::server
