// The launcher process and its taskbar hook: installing, passing on, restoring, and the ways a
// launcher or a taskbar can go.
#include "package_test.h"

#include <csignal>

namespace tapdock::testing {
namespace {

class Launcher : public PackageTest {
  protected:
    void stop_launcher(int launcher) const {
        devsim_ok({"signal", "Tapdock"});
        EXPECT_EQ(wait_exit(launcher), 0);
    }
    void expect_start_menu_opens() const {
        std::uint64_t before = last_sequence();
        devsim_ok({"tap", "10", "10"});
        wait_log("window-shown", "class=StartMenu", before);
        devsim_ok({"tap", "230", "310"}); // closes it again
        wait_log("window-closed", "class=StartMenu", before);
    }
};

TEST_F(Launcher, HookedTaskbarPassesMessagesOnUnchanged) {
    int launcher = run_launcher();
    EXPECT_EQ(taskbar_procedure_owner(), launcher);
    std::uint64_t before = last_sequence();
    int sender = run(probe_path, "send-taskbar");
    ASSERT_EQ(wait_exit(sender), 0);

    // Rows must match what the probe sends, in the same order, because the results are compared by
    // index. They include negative lParams and a wParam with all 16 low bits set.
    struct Expected {
        std::uint64_t message, wparam;
        std::int64_t lparam;
    } table[] = {{0x8001, 0, 0},
                 {0x8002, 1, 2},
                 {0x8003, 0xFFFF, -1},
                 {0x9000, 123456789, 0x7FFFFFFF},
                 {0xBFFF, 7, -7}};
    std::vector<Json> received, answered;
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() <= before) {
            continue;
        }
        if (entry["event"] == "taskbar-message") {
            received.push_back(entry);
        } else if (entry["event"] == "probe-answer") {
            answered.push_back(entry);
        }
    }
    // These asserts stop the test before the loop below could index past the end of a shorter
    // list.
    ASSERT_EQ(received.size(), std::size(table));
    ASSERT_EQ(answered.size(), std::size(table));
    for (std::size_t index = 0; index < std::size(table); ++index) {
        const auto& row = table[index];
        EXPECT_EQ(received[index]["msg"], row.message) << index;
        EXPECT_EQ(received[index]["wparam"], row.wparam) << index;
        EXPECT_EQ(received[index]["lparam"], row.lparam) << index;
        // The shell answers (wParam * 3 + lParam) ^ message; the sender sees that answer.
        auto expected = static_cast<std::int64_t>(
            (row.wparam * 3 + static_cast<std::uint64_t>(row.lparam)) ^ row.message);
        // For the last row, -7 turns into a huge unsigned value, but adding 7 * 3 wraps round to
        // 14, and 14 ^ 0xBFFF gives 0xBFF1.
        EXPECT_EQ(answered[index]["result"].get<std::int64_t>(), expected) << index;
    }
    stop_launcher(launcher);
}

TEST_F(Launcher, StopGivesTheTaskbarBackItsProcedureWhateverTheCommandLine) {
    int shell = shell_pid();
    // The empty optional stands for no command line at all. The second round also hooks a taskbar
    // that was already hooked and released once.
    for (std::optional<std::string> command_line :
         {std::optional<std::string>(), std::optional<std::string>("--help /x \"y z\"")}) {
        std::uint64_t before = last_sequence();
        int launcher = run(launcher_path, command_line);
        wait_log("wndproc-set", "by_pid=" + std::to_string(launcher), before);
        EXPECT_EQ(taskbar_procedure_owner(), launcher);
        stop_launcher(launcher);
        EXPECT_EQ(taskbar_procedure_owner(), shell);
        EXPECT_FALSE(named_event("Tapdock"));
    }
    expect_start_menu_opens();
}

TEST_F(Launcher, WithoutTaskbarStaysResidentAndStillStops) {
    int shell = shell_pid();
    devsim_ok({"shell", "stop"});
    EXPECT_EQ(wait_exit(shell), 0);
    ASSERT_FALSE(top_level_window("HHTaskBar"));
    int launcher = run(launcher_path);
    // Without a taskbar there is no wndproc-set entry to wait for, so the named object shows that
    // the launcher is up and can be signalled.
    wait_object("Tapdock");
    EXPECT_EQ(process(launcher)["state"], "running");
    stop_launcher(launcher);
    for (const auto& entry : log()) {
        EXPECT_NE(entry["event"], "wndproc-set");
    }
}

TEST_F(Launcher, KilledWhileHookedLeavesAWorkingTaskbar) {
    int launcher = run_launcher();
    // SIGKILL cannot be caught, so the launcher gets no chance to put the procedure back itself.
    ASSERT_EQ(kill(launcher, SIGKILL), 0);
    wait_exit(launcher);
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
    expect_start_menu_opens();
}

TEST_F(Launcher, SecondLauncherEndsByItselfAndLeavesTheFirstHooked) {
    int first = run_launcher();
    int second = run(launcher_path);
    // No signal is sent here: the second process has to exit on its own, with code 0.
    EXPECT_EQ(wait_exit(second), 0);
    EXPECT_EQ(taskbar_procedure_owner(), first);
    stop_launcher(first);
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
}

// Two hooks on one taskbar, ended in either order, leave the taskbar its own procedure.
TEST_F(Launcher, TwoHooksEndedInEitherOrderLeaveTheOriginalProcedure) {
    int shell = shell_pid();
    for (bool first_ends_first : {true, false}) {
        std::uint64_t before = last_sequence();
        int first = run(probe_path, "hook HookA");
        // HookA must be in place before HookB starts, or the two could stack the other way round.
        wait_log("wndproc-set", "by_pid=" + std::to_string(first), before);
        int second = run(probe_path, "hook HookB");
        wait_log("wndproc-set", "by_pid=" + std::to_string(second), before);
        EXPECT_EQ(taskbar_procedure_owner(), second);
        std::vector<std::pair<std::string, int>> order = {{"HookA", first}, {"HookB", second}};
        if (!first_ends_first) {
            std::swap(order[0], order[1]);
        }
        for (const auto& [name, pid] : order) {
            devsim_ok({"signal", name});
            // Waiting for each exit before the next signal keeps the order of ending certain.
            EXPECT_EQ(wait_exit(pid), 0);
        }
        EXPECT_EQ(taskbar_procedure_owner(), shell)
            << (first_ends_first ? "first ended first" : "second ended first");
        expect_start_menu_opens();
    }
}

// A hook whose predecessor's process is killed passes messages on past it, and the taskbar
// ends with its own procedure once the last hook is gone.
TEST_F(Launcher, HookAboveAKilledHookStillReachesTheTaskbar) {
    std::uint64_t before = last_sequence();
    int lower = run(probe_path, "hook HookA");
    wait_log("wndproc-set", "by_pid=" + std::to_string(lower), before);
    int upper = run(probe_path, "hook HookB");
    wait_log("wndproc-set", "by_pid=" + std::to_string(upper), before);
    ASSERT_EQ(kill(lower, SIGKILL), 0);
    wait_exit(lower);
    // The killed hook was not the topmost one, so the owner does not change.
    EXPECT_EQ(taskbar_procedure_owner(), upper);
    expect_start_menu_opens();
    devsim_ok({"signal", "HookB"});
    EXPECT_EQ(wait_exit(upper), 0);
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
    expect_start_menu_opens();
}

TEST_F(Launcher, DestroyedTaskbarEndsTheLauncherAndTheNewOneWorks) {
    int launcher = run_launcher();
    std::uint64_t old_taskbar = taskbar();
    std::uint64_t before = last_sequence();
    devsim_ok({"shell", "restart-taskbar"});
    EXPECT_EQ(wait_exit(launcher), 0);
    // The new taskbar must be up before its handle and owner are read below.
    wait_log("window-shown", "class=HHTaskBar", before);
    EXPECT_NE(taskbar(), old_taskbar);
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
    // The taskbar's own procedure still heard of its end.
    EXPECT_FALSE(wait_log("taskbar-destroyed", "", before).is_null());
    expect_start_menu_opens();
}

} // namespace
} // namespace tapdock::testing
