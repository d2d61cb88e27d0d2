// The launcher control event across device processes: finding, stopping and starting the
// launcher from other programs.
#include "package_test.h"

#include <csignal>

namespace tapdock::testing {
namespace {

// Runs the probe program as a separate device process and judges the launcher from outside, by
// exit codes, the process list, the log and the named event "Tapdock".
class ControlEvent : public PackageTest {
  protected:
    // Runs the probe to its end and returns its exit code, which is the answer itself: "running"
    // gives 1 while a launcher runs and 0 when none does.
    int probe(const std::string& command) const { return wait_exit(run(probe_path, command)); }
    std::vector<int> running_launchers() const {
        std::vector<int> pids;
        for (const auto& entry : query("ps")) {
            if (entry["path"] == launcher_path && entry["state"] == "running") {
                pids.push_back(entry["pid"].get<int>());
            }
        }
        return pids;
    }
    // A launcher that loses the race for the event ends by itself: wait for the ends until at
    // most one launcher runs.
    void wait_for_launchers_to_settle() const {
        // Each round continues from the sequence number of the end it found, so one logged end is
        // not counted twice. Starting at 0 also accepts ends logged before the call, so the
        // process list is read again before each round. After four rounds the loop gives up, and
        // the caller must still check the count.
        std::uint64_t after = 0;
        for (int round = 0; round < 4 && running_launchers().size() > 1; ++round) {
            after = wait_log("process-end", "path=" + std::string(launcher_path), after, 5)["seq"]
                        .get<std::uint64_t>();
        }
    }
};

TEST_F(ControlEvent, OtherProcessesFindStopAndMissTheLauncher) {
    EXPECT_EQ(probe("running"), 0);
    EXPECT_FALSE(named_event("Tapdock")) << "the test itself leaves no event behind";
    int launcher = run_launcher();
    EXPECT_EQ(probe("running"), 1);
    EXPECT_EQ(process(launcher)["state"], "running") << "asking leaves the launcher running";
    EXPECT_EQ(probe("stop"), 0);
    EXPECT_EQ(wait_exit(launcher), 0);
    EXPECT_EQ(probe("running"), 0);
    EXPECT_FALSE(named_event("Tapdock"));
    EXPECT_EQ(probe("stop"), 0) << "stopping no launcher changes nothing";
    EXPECT_FALSE(named_event("Tapdock"));
}

TEST_F(ControlEvent, SpawnStartsOneLauncherAndNoneWhileOneRuns) {
    EXPECT_EQ(probe("spawn"), 0);
    wait_log("wndproc-set", "class=HHTaskBar");
    // An assertion that stops the test, since front() on an empty list is undefined.
    ASSERT_EQ(running_launchers().size(), 1u);
    int first = running_launchers().front();
    EXPECT_EQ(probe("spawn"), 0);
    // Comparing pids, not just the count, also catches a first launcher that was replaced by
    // another.
    EXPECT_EQ(running_launchers(), std::vector<int>{first});
    std::size_t started = 0;
    for (const auto& entry : log()) {
        // The comparison adds 1 or 0. Counting starts in the log also finds a second launcher that
        // has already ended, which the process list would miss.
        started += entry["event"] == "process-start" && entry["path"] == launcher_path;
    }
    EXPECT_EQ(started, 1u);
}

TEST_F(ControlEvent, TwoSimultaneousSpawnsLeaveExactlyOneLauncher) {
    int first = run(probe_path, "spawn-after Go");
    int second = run(probe_path, "spawn-after Go");
    // Both probes hold the "Go" event before it is set.
    wait_object("Go", "handles=2");
    devsim_ok({"signal", "Go"});
    EXPECT_EQ(wait_exit(first), 0);
    EXPECT_EQ(wait_exit(second), 0);
    wait_for_launchers_to_settle();
    EXPECT_EQ(running_launchers().size(), 1u);
}

TEST_F(ControlEvent, KilledLauncherLeavesNoEventBehind) {
    int launcher = run_launcher();
    ASSERT_TRUE(named_event("Tapdock"));
    // SIGKILL gives the launcher no chance to close its handles, so the event can only go if the
    // platform cleans up after it.
    ASSERT_EQ(kill(launcher, SIGKILL), 0);
    wait_exit(launcher);
    EXPECT_EQ(process(launcher)["signal"], SIGKILL);
    EXPECT_FALSE(named_event("Tapdock"));
    EXPECT_EQ(probe("running"), 0);
}

TEST_F(ControlEvent, StopRequestSetBeforeTheFirstWaitEndsTheLauncherAtOnce) {
    // Taken before the probe runs, so that the launcher's start is found however early it is
    // logged.
    std::uint64_t before = last_sequence();
    int starter = run(probe_path, "stop-then-start LetGo");
    Json started = wait_log("process-start", "path=" + std::string(launcher_path), before);
    int launcher = started["pid"].get<int>();
    EXPECT_EQ(wait_exit(launcher), 0);
    // Checked while the starter still waits for "LetGo": the event is gone once the starter has
    // ended.
    EXPECT_EQ((*named_event("Tapdock"))["signaled"], true)
        << "the request stays set for its sender's launcher";
    devsim_ok({"signal", "LetGo"});
    EXPECT_EQ(wait_exit(starter), 0);
    EXPECT_FALSE(named_event("Tapdock"));
    for (const auto& entry : log()) {
        EXPECT_FALSE(entry["event"] == "wndproc-set" && entry["by_pid"] == launcher)
            << "the launcher never hooked the taskbar";
    }
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
}

} // namespace
} // namespace tapdock::testing
