/*
 * Hands out a program's output one line at a time under a deadline: bytes from the pipe gather in
 * pending_ until a newline turns up, and what follows that newline is kept for the next call.
 */
#include "background_program.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace tapdock::testing {

std::optional<std::string> BackgroundProgram::next_line(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    device::UniqueFd& output = program_.output_pipe();
    for (;;) {
        if (auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!output.valid() || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd stream{output.get(), POLLIN, 0};
        if (poll(&stream, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        ssize_t got = read(output.get(), buffer, sizeof buffer);
        // Closing the pipe on end of output makes the next pass return nothing, without waiting
        // out the deadline.
        if (got <= 0) {
            output.reset();
            continue;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace tapdock::testing
