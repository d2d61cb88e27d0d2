// Whether host processes stay idle: the processor time each uses over a window in which the
// test asks nothing of them, read from /proc in clock ticks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tapdock::testing {

// A process watched, by the part it plays in the test ("the device server").
struct WatchedProcess {
    int pid = 0;
    std::string role;
};

// Waits out `window` and says whether none of the processes used processor time meanwhile; a
// failure names each that did, with its ticks.
::testing::AssertionResult use_no_processor_time(const std::vector<WatchedProcess>& processes,
                                                 std::chrono::milliseconds window);

} // namespace tapdock::testing
