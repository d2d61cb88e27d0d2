// Events and waits across device processes, and a program's own resources.
#include "package_test.h"

#include "../../platform/include/device_constants.h"

namespace tapdock::testing {
namespace {

// The waits' results as the exit codes that carry them.
constexpr int wait_object_0 = WAIT_OBJECT_0;
constexpr int wait_timeout = WAIT_TIMEOUT;

class KernelObjects : public PackageTest {
  protected:
    // Starts a waiter and returns once it holds the event and waits.
    int start_waiter(const std::string& name, bool manual, int milliseconds) const {
        std::uint64_t before = last_sequence();
        int pid = run(probe_path, "wait-event " + name + " " + (manual ? "1" : "0") + " " +
                                      std::to_string(milliseconds));
        wait_log("probe-waiting", "pid=" + std::to_string(pid), before);
        return pid;
    }
};

TEST_F(KernelObjects, AutoResetEventReleasesOneWaiterAndManualResetReleasesAll) {
    // Each case sends one signal to two waiters: an auto-reset event resets as it lets the first
    // through, leaving the other to time out, while a manual-reset event stays set and frees both.
    struct Case {
        bool manual;
        int released;
    } cases[] = {{false, 1}, {true, 2}};
    for (const auto& entry : cases) {
        std::string name = entry.manual ? "Manual" : "Auto";
        // The 3000 ms must outlast starting the second waiter and sending the signal.
        int first = start_waiter(name, entry.manual, 3000);
        int second = start_waiter(name, entry.manual, 3000);
        // Checked before the signal, as a released waiter exits and its handle goes with it.
        EXPECT_EQ((*named_event(name))["handles"], 2);
        devsim_ok({"signal", name});
        // Either waiter may be the one released, so only the number is compared; both have exited
        // before the event is looked up again.
        int results[2] = {wait_exit(first), wait_exit(second)};
        int released = 0;
        for (int result : results) {
            // Without this check, a probe that failed with another exit code would pass for one
            // that timed out.
            EXPECT_TRUE(result == wait_object_0 || result == wait_timeout) << result;
            released += result == wait_object_0;
        }
        EXPECT_EQ(released, entry.released) << name;
        EXPECT_FALSE(named_event(name)) << "the event goes with its last handle";
    }
}

TEST_F(KernelObjects, WaitWithoutSignalTimesOut) {
    int waiter = start_waiter("Nobody", false, 200);
    EXPECT_EQ(wait_exit(waiter), wait_timeout);
    // A zero timeout tests the event's state and returns at once.
    int immediate = run(probe_path, "wait-event Instant 0 0");
    EXPECT_EQ(wait_exit(immediate), wait_timeout);
}

TEST_F(KernelObjects, ProgramReadsItsOwnResources) {
    std::uint64_t before = last_sequence();
    EXPECT_EQ(wait_exit(run(probe_path, "resources")), 0);
    Json found = wait_log("probe-resources", "", before);
    EXPECT_EQ(found["found"], true);
    // Four bytes: the two 16-bit words checked next.
    EXPECT_EQ(found["size"], 4);
    EXPECT_EQ(found["first_word"], 0x1234);
    EXPECT_EQ(found["second_word"], 0x5678);
    EXPECT_EQ(found["missing"], true);
    EXPECT_EQ(found["string"], "Seventeenth string");
    // Lengths leave out the terminator: 11 letters, a space and 6 letters make 18.
    EXPECT_EQ(found["string_length"], 18);
    EXPECT_EQ(found["cut"], "Seven") << "cut to the buffer and terminated";
    EXPECT_EQ(found["cut_length"], 5);
    EXPECT_EQ(found["missing_string_length"], 0);
}

} // namespace
} // namespace tapdock::testing
