// SetTimer and KillTimer: a timer of the caller's own, on a window of its own or on none.
#include "handlers.h"

#include <algorithm>

namespace device::server {

namespace {

// The shortest and the longest interval, as desktop Win32 holds them (USER_TIMER_MINIMUM and
// USER_TIMER_MAXIMUM).
constexpr std::uint32_t shortest_interval = 10;
constexpr std::uint32_t longest_interval = 0x7FFFFFFF;

// Why the caller may not have a timer on the window; 0 when it may.
std::uint32_t refusal_for(const Device& device, pid_t caller, std::uint64_t window) {
    if (window == 0) {
        return 0;
    }
    const Window* found = device.windows.inspect(window);
    if (found == nullptr) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    return found->owner_pid == caller ? 0 : ERROR_ACCESS_DENIED;
}

} // namespace

Outcome<protocol::TimerRequest> handle(Device& device, Client& client,
                                       const protocol::TimerRequest& request) {
    using Reply = protocol::TimerRequest::Reply;
    if (std::uint32_t refusal = refusal_for(device, client.pid, request.window)) {
        return Reply{0, refusal};
    }
    if (request.kill) {
        if (!device.timers.kill(client.pid, request.window, request.id)) {
            return Reply{0, ERROR_INVALID_PARAMETER};
        }
        return Reply{request.id, 0};
    }
    Milliseconds interval{std::clamp(request.interval, shortest_interval, longest_interval)};
    return Reply{device.timers.set(client.pid, request.window, request.id, interval,
                                   request.procedure, Clock::now()),
                 0};
}

} // namespace device::server
