// The device tool's input is answered once what it caused has been done: a tap on the taskbar
// once a procedure that replaced the taskbar's own, in another process, has acted, however long
// it takes; a key that opens a dialog once the program waits in that dialog's loop.
#include "package_test.h"

namespace tapdock::testing {
namespace {

class InputReplies : public PackageTest {
  protected:
    bool logged_after(const std::string& event, std::uint64_t after) const {
        for (const auto& entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > after && entry["event"] == event) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(InputReplies, TapIsAnsweredOnceASlowReplacedProcedureInAnotherProcessHasActed) {
    std::uint64_t before = last_sequence();
    int hook = run(probe_path, "slow-hook SlowHook");
    wait_log("wndproc-set", "by_pid=" + std::to_string(hook), before);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        before = last_sequence();
        devsim_ok({"tap", "120", "10"}); // the taskbar's middle, away from Start
        EXPECT_TRUE(logged_after("probe-hook-acted", before))
            << "the tap was answered before the hook acted";
    }
    devsim_ok({"signal", "SlowHook"});
    EXPECT_EQ(wait_exit(hook), 0);
}

TEST_F(InputReplies, EnterOnABrowseButtonIsAnsweredOnceTheChooserIsUp) {
    write_device_file("\\Program Files\\Tapdock\\settings.ini",
                      "1\n1\n\n\n\n\n\\hold.exe\n\n\\tap.exe\n\n");
    int pid = open_settings();
    // The tap-and-hold path field, then the next tab stop: its browse button.
    devsim_ok({"click", "Tapdock", "1030"});
    devsim_ok({"key", "down"});
    auto dialog = top_level_window("Dialog");
    ASSERT_TRUE(dialog);
    bool browse_focused = false;
    for (const auto& child : (*dialog)["children"]) {
        browse_focused = browse_focused || (child["id"] == 1032 && child["focused"] == true);
    }
    ASSERT_TRUE(browse_focused);

    std::uint64_t before = last_sequence();
    auto entered = devsim({"key", "enter"});
    EXPECT_EQ(entered.exit_code, 0) << entered.err;
    bool chooser_up = false;
    for (const auto& window : query("windows")) {
        chooser_up = chooser_up || window["text"] == "Choose file";
    }
    EXPECT_TRUE(chooser_up) << "the key was answered before the chooser showed";
    EXPECT_TRUE(logged_after("window-shown", before));

    std::uint64_t closing = last_sequence();
    devsim_ok({"key", "left-soft"});
    wait_log("window-closed", "text=ok", closing);
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(pid), 0);
}

} // namespace
} // namespace tapdock::testing
