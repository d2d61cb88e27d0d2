// devsim wait idle: answered once every device program waits for input with nothing to do, and
// not while one is starting, sleeping, waiting with a time-out or busy outside the platform.
#include "device_fixture.h"

namespace tapdock::testing {
namespace {

using WaitIdle = DeviceTest;

TEST_F(WaitIdle, AnsweredOnceEveryProgramWaitsForInputAndNotBefore) {
    install_package();
    devsim_ok({"wait", "idle"}); // the shell waits for its messages
    // A program waiting with a time-out is busy until its time comes, so the device is idle only
    // once that wait has ended, and the program with it.
    int timed = run(probe_path, std::string("wait-event idle-timed 1 1500"));
    devsim_ok({"wait", "idle", "--timeout", "10"});
    EXPECT_EQ(process(timed)["state"], "ended");
    // A wait without a deadline has nothing to do until someone sets its event.
    int waiting = run(probe_path, std::string("wait-event idle-forever 1 -1"));
    devsim_ok({"wait", "idle"});
    EXPECT_EQ(process(waiting)["state"], "running");
    devsim_ok({"signal", "idle-forever"});
    devsim_ok({"wait", "idle"});
    EXPECT_EQ(process(waiting)["state"], "ended");
}

TEST_F(WaitIdle, AProgramBusyOutsideThePlatformIsNeverIdle) {
    install_package();
    std::uint64_t before = last_sequence();
    run(probe_path, std::string("stuck"));
    wait_log("probe-stuck", "", before);
    auto result = devsim({"wait", "idle", "--timeout", "1"});
    EXPECT_EQ(result.exit_code, 1) << result.out;
}

TEST_F(WaitIdle, TakesNoSubject) {
    EXPECT_EQ(devsim({"wait", "idle", "now"}).exit_code, 2);
}

} // namespace
} // namespace tapdock::testing
