// The server's one clock.
#pragma once

#include <chrono>

namespace device::server {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Milliseconds = std::chrono::milliseconds;

} // namespace device::server
