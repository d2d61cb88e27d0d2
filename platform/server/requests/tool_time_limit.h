// How long the device tool's requests that wait on a program wait for it, and what they answer
// when it has not answered by then: the program that did not, by path and pid.
#pragma once

#include "handlers.h"

#include <chrono>
#include <string>

namespace device::server {

inline constexpr auto tool_wait_limit = std::chrono::seconds(5);

// "\Windows\shell32.exe (pid 123) did not answer within 5 seconds".
std::string not_answered_by(Device& device, pid_t program);
// The same for the program that owns the window.
pid_t owner_of(Device& device, WindowHandle window);

// A timeout for a tool request waiting on `program`: its deadline is the limit from now, and its
// reply carries the text above.
template <typename Reply>
Timeout<Reply> tool_timeout(Device& device, pid_t program,
                            std::function<Reply(std::string)> reply_with_error) {
    auto text = not_answered_by(device, program);
    return Timeout<Reply>{Clock::now() + tool_wait_limit,
                          [reply_with_error, text] { return reply_with_error(text); }};
}

} // namespace device::server
