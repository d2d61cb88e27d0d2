// The server's timers, on a clock the test gives: which timer is due, that one due many times
// over is told once, the filter a GetMessageW gives, setting again, killing, and the timers going
// with their window and their process.
#include "server/core/timers.h"

#include "include/device_constants.h"

#include <gtest/gtest.h>

namespace device::server {
namespace {

// Two process ids and a window handle that are plain numbers: the timers take the process, the
// window and the time as arguments, so these tests start no process and wait for no clock.
constexpr pid_t program = 100;
constexpr pid_t other = 200;
constexpr std::uint64_t window = 7;
// Left at its defaults, the filter picks timers with a window and timers without one.
const MessageFilter everything{};

// A fixed point counted from the clock's epoch, so due times can be compared exactly.
TimePoint at(int milliseconds) {
    return TimePoint{} + Milliseconds(milliseconds);
}

TEST(Timers, TellsADueTimerOnceHoweverManyIntervalsPassed) {
    Timers timers;
    EXPECT_EQ(timers.set(program, window, 5, Milliseconds(20), 0, at(0)), 5u);
    EXPECT_FALSE(timers.take_due(program, everything, true, at(19)));
    // By 95 the intervals ending at 20, 40, 60 and 80 have all passed, yet one message stands for
    // them, and the next is due at 95 + 20 = 115.
    auto told = timers.take_due(program, everything, true, at(95));
    ASSERT_TRUE(told);
    EXPECT_EQ(told->window, window);
    EXPECT_EQ(told->message, static_cast<std::uint32_t>(WM_TIMER));
    EXPECT_EQ(told->wparam, 5u);
    // Next due an interval after it was told, not at each interval it missed.
    EXPECT_FALSE(timers.take_due(program, everything, true, at(114)));
    EXPECT_EQ(timers.next_due(program, everything), at(115));
    EXPECT_TRUE(timers.take_due(program, everything, true, at(115)));
}

TEST(Timers, PeekingWithoutRemovingLeavesTheTimerDue) {
    Timers timers;
    timers.set(program, window, 1, Milliseconds(10), 0, at(0));
    EXPECT_TRUE(timers.take_due(program, everything, false, at(10)));
    EXPECT_TRUE(timers.take_due(program, everything, true, at(10)));
    // Taking it at 10 moved the next due time to 20, so a second take at 10 finds nothing.
    EXPECT_FALSE(timers.take_due(program, everything, true, at(10)));
}

TEST(Timers, TheFirstDueIsToldFirstAndEachProcessHasItsOwn) {
    Timers timers;
    timers.set(program, window, 1, Milliseconds(50), 0, at(0));
    // With no window and an id of 0, the id to use is the one set returns. The 0x1234 comes back
    // as the message's lparam.
    std::uint64_t thread_timer = timers.set(program, 0, 0, Milliseconds(30), 0x1234, at(0));
    EXPECT_NE(thread_timer, 0u);
    EXPECT_EQ(timers.next_due(program, everything), at(30));
    EXPECT_FALSE(timers.next_due(other, everything));
    // At 60 both timers are due, at 30 and at 50, and the earlier one is told first although it
    // was set last.
    auto told = timers.take_due(program, everything, true, at(60));
    ASSERT_TRUE(told);
    EXPECT_EQ(told->wparam, thread_timer);
    EXPECT_EQ(told->lparam, 0x1234);
    EXPECT_EQ(told->window, 0u);
    EXPECT_FALSE(timers.take_due(other, everything, true, at(60)));
}

TEST(Timers, TheFilterSelectsByWindowAndMessageRange) {
    Timers timers;
    timers.set(program, window, 1, Milliseconds(10), 0, at(0));
    struct Case {
        MessageFilter filter;
        bool selected;
    } cases[] = {
        {{window, 0, 0}, true},          {{window + 1, 0, 0}, false},
        {{0, WM_TIMER, WM_TIMER}, true}, {{0, WM_KEYFIRST, WM_KEYLAST}, false},
        {{0, 0, WM_USER}, true},
    };
    for (const auto& each : cases) {
        // Peeking with false keeps the one timer due at 10 for each case. Taking it would move it
        // to 20, and the later cases that expect a match would fail.
        EXPECT_EQ(timers.take_due(program, each.filter, false, at(10)).has_value(), each.selected)
            << each.filter.window << " " << each.filter.minimum << ".." << each.filter.maximum;
    }
}

TEST(Timers, SettingAgainTakesTheNewIntervalAndKillingEndsIt) {
    Timers timers;
    timers.set(program, window, 1, Milliseconds(10), 0, at(0));
    // The same process, window and id replace the timer, so it is due at 5 + 100 = 105 and no
    // longer at 10.
    EXPECT_EQ(timers.set(program, window, 1, Milliseconds(100), 0, at(5)), 1u);
    EXPECT_EQ(timers.next_due(program, everything), at(105));
    // Another process cannot kill it: the owner's own kill still finds it, and a second kill finds
    // nothing.
    EXPECT_FALSE(timers.kill(other, window, 1));
    EXPECT_TRUE(timers.kill(program, window, 1));
    EXPECT_FALSE(timers.kill(program, window, 1));
    EXPECT_FALSE(timers.next_due(program, everything));
}

TEST(Timers, GoWithTheirWindowAndTheirProcess) {
    Timers timers;
    timers.set(program, window, 1, Milliseconds(10), 0, at(0));
    // The same id on another window is a separate timer, so dropping the first window leaves this
    // one, due at 20.
    timers.set(program, window + 1, 1, Milliseconds(20), 0, at(0));
    timers.set(other, 0, 0, Milliseconds(10), 0, at(0));
    timers.drop_window(window);
    EXPECT_EQ(timers.next_due(program, everything), at(20));
    timers.forget(program);
    EXPECT_FALSE(timers.next_due(program, everything));
    EXPECT_EQ(timers.next_due(other, everything), at(10));
}

} // namespace
} // namespace device::server
