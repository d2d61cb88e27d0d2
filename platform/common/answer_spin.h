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
// how long its waits have lately lasted when it looked first and when it slept at once, and
// waits the way that has lately been quicker; one wait in sixteen goes the other way, so that
// what it keeps of that way stays true. A look lasts twice as long as the waits that a look
// could have caught lately took, and at most longest_answer_spin. A process that goes idle looks
// at most once, after its last frame: an idle device still uses no processor time.
inline constexpr auto longest_answer_spin = std::chrono::microseconds(250);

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

    AnswerSpin() : spin_(first_answer_spin()) {
        // Until it has waited both ways, a side waits the way it starts with.
        (spin_ > Duration::zero() ? without_look_ : with_look_) = Duration(1);
    }

    // Begins a wait: asks `ready` until it answers true or this wait's look is over. True when
    // the answer came while looking; otherwise the caller sleeps until it comes and then calls
    // ended().
    template <typename Ready> bool look(Ready ready) {
        began_ = Clock::now();
        bool prefer_looking = with_look_ <= without_look_;
        looking_ = (++waits_ % 16 == 0) != prefer_looking && spin_ > Duration::zero();
        if (!looking_) {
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
    void learn(Duration took, bool caught) {
        // An idle wait counts as a long one, not as its whole length.
        constexpr Duration longest_counted = std::chrono::milliseconds(1);
        Duration counted = std::min(took, longest_counted);
        Duration& usual = looking_ ? with_look_ : without_look_;
        usual += (counted - usual) / 4;
        if (looking_ && (caught || took <= longest_answer_spin)) {
            catchable_ += (counted - catchable_) / 4;
        }
        if (looking_) {
            spin_ = std::clamp(2 * catchable_, Duration(std::chrono::microseconds(5)),
                               Duration(longest_answer_spin));
        } else if (spin_ == Duration::zero()) {
            spin_ = std::chrono::microseconds(40); // a side that started without looking tries
        }
    }

    Clock::time_point began_;
    bool looking_ = false;
    unsigned waits_ = 0;
    Duration spin_;
    Duration with_look_{0};    // how long waits lately lasted when the side looked first
    Duration without_look_{0}; // and when it slept at once
    // How long the waits took that a look could catch: those that ended while it looked, and
    // those that ended after it but within the longest look.
    Duration catchable_{std::chrono::microseconds(20)};
};

} // namespace device
