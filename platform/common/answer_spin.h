// A short look before a wait that would put the process to sleep, learnt from the waits before.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace device {

// The answer to a frame this side has just sent often comes within a few tens of microseconds;
// taken while the process still runs, it costs no wake-up, and a wake-up costs more than the
// answer's own trip. But a look that the answer does not come within is processor time thrown
// away, and on a machine with more work than processors it takes the processor the answer's
// sender needs. No one length suits every wait: a wait on a message passed through two programs
// lasts longer than any short look, so a fixed look would be paid in full and then the wake-up
// too, while the waits of an idle machine's round trip are caught by a short one.
//
// So each side (a program's connection, the server's loop) learns from its own waits. It keeps
// how often lately a look would have caught the answer (a wait that looked and caught it, or a
// wait that slept at once and ended within the look's length), and looks first while that is at
// least one wait in two; a look lasts four times as long as the waits that a look could have
// caught lately took, from shortest_answer_spin to longest_answer_spin: a look that ends close
// to the usual wait misses each answer that comes a little late, and each miss costs a wake-up,
// which costs more than a longer look's few microseconds. Every wait counts, whichever way it went,
// so a side never has to sleep on purpose to learn whether sleeping has become the better way: a
// side that slept where it should have looked sees its waits end within the look, and one whose
// looks go unanswered, because the machine has more work than processors, stops looking. A
// process that goes idle looks at most once, after its last frame: an idle device still uses no
// processor time.
inline constexpr auto longest_answer_spin = std::chrono::microseconds(250);
inline constexpr auto shortest_answer_spin = std::chrono::microseconds(20);

// The look a side starts with: 40 microseconds, or DEVSIM_ANSWER_SPIN_US (0 to 250), which
// devsim start passes on to the device's server and programs.
inline std::chrono::microseconds first_answer_spin() {
    const char* given = std::getenv("DEVSIM_ANSWER_SPIN_US");
    char* end = nullptr;
    long value = given != nullptr ? std::strtol(given, &end, 10) : -1;
    if (given == nullptr || end == given || *end != 0 || value < 0 ||
        value > longest_answer_spin.count()) {
        return std::chrono::microseconds(40);
    }
    return std::chrono::microseconds(value);
}

class AnswerSpin {
  public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;

    AnswerSpin()
        : spin_(first_answer_spin()), caught_share_(spin_ > Duration::zero() ? whole : 0) {}

    // Begins a wait: asks `ready` until it answers true or this wait's look is over. True when
    // the answer came while looking; otherwise the caller sleeps until it comes and then calls
    // ended().
    template <typename Ready> bool look(Ready ready) {
        began_ = Clock::now();
        if (caught_share_ < whole / 2 || spin_ == Duration::zero()) {
            return false;
        }
        auto until = began_ + spin_;
        for (;;) {
            if (ready()) {
                learn(Clock::now() - began_, true);
                return true;
            }
            if (Clock::now() >= until) {
                return false;
            }
        }
    }

    // The wait that the last look began, and did not see the end of, has ended.
    void ended() { learn(Clock::now() - began_, false); }

  private:
    // The share of waits a look catches, in 1/whole.
    static constexpr int whole = 1024;

    void learn(Duration took, bool caught) {
        bool catchable = caught || took <= spin_;
        caught_share_ += ((catchable ? whole : 0) - caught_share_) / 8;
        if (caught || took <= longest_answer_spin) {
            catchable_ += (took - catchable_) / 4;
        }
        spin_ = std::clamp(4 * catchable_, Duration(shortest_answer_spin),
                           Duration(longest_answer_spin));
    }

    Clock::time_point began_;
    Duration spin_;
    int caught_share_; // how often lately a look caught the answer, or would have
    // How long the waits took that a look could catch: those that ended while it looked, and
    // those that ended after it, or without one, but within the longest look.
    Duration catchable_{std::chrono::microseconds(20)};
};

} // namespace device
