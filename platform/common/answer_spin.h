// A short look before a wait that would put the process to sleep.
#pragma once

#include <chrono>

namespace device {

// The answer to a frame this side has just sent usually comes within a few tens of
// microseconds; taken while the process still runs, it costs no wake-up, and a wake-up costs
// more than the answer's own trip. A process that goes idle looks only once, for this long,
// after its last frame: an idle device still uses no processor time.
inline constexpr auto answer_spin = std::chrono::microseconds(40);

// Asks `ready` until it answers true or the spin's time is up; gives its last answer.
template <typename Ready> bool ready_within_spin(Ready ready) {
    auto until = std::chrono::steady_clock::now() + answer_spin;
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
