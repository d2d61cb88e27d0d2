// A short look before a wait that would put the process to sleep.
#pragma once

#include <chrono>
#include <cstdlib>

namespace device {

// The answer to a frame this side has just sent usually comes within a few tens of
// microseconds; taken while the process still runs, it costs no wake-up, and a wake-up costs
// more than the answer's own trip. A process that goes idle looks only once, for this long,
// after its last frame: an idle device still uses no processor time. DEVSIM_ANSWER_SPIN_US
// (microseconds, at most 10,000) sets it for a device and its programs.
inline std::chrono::microseconds answer_spin() {
    static const std::chrono::microseconds spin = [] {
        const char* given = std::getenv("DEVSIM_ANSWER_SPIN_US");
        if (given == nullptr) {
            return std::chrono::microseconds(40);
        }
        char* end = nullptr;
        long value = std::strtol(given, &end, 10);
        if (end == given || *end != 0 || value < 0 || value > 10'000) {
            return std::chrono::microseconds(40);
        }
        return std::chrono::microseconds(value);
    }();
    return spin;
}

// Asks `ready` until it answers true or the spin's time is up; gives its last answer.
template <typename Ready> bool ready_within_spin(Ready ready) {
    auto until = std::chrono::steady_clock::now() + answer_spin();
    for (;;) {
        if (ready()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
    }
}

} // namespace device
