// The device's input as programs see it: message boxes answered by a tap, and the tap-and-hold
// recogniser's delay and tolerance, observed through the launcher.
#include "package_test.h"

namespace tapdock::testing {
namespace {

// Drives the simulated stylus with devsim commands and judges the outcome from the device's window
// tree, exit codes and event log. The gesture tests write the settings file before starting the
// launcher, note the last log sequence number, then press, so that only entries newer than that
// number count. The command line of the program the launcher starts shows which action ran, and
// the log's own timestamps give the hold delay.
const std::string settings_path = "\\Program Files\\Tapdock\\settings.ini";
// Tap-and-hold and tap both on, each starting the messaging program with its own parameters.
const std::string both_actions =
    "1\n1\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service HOLD\n\\windows\\tmail.exe\n-service TAP\n";

class Input : public PackageTest {
  protected:
    // The parameters of the program the launcher started for one press, and the gesture's answer.
    std::pair<std::string, int> launched_by(int launcher, std::uint64_t after) const {
        Json gesture = wait_log("gesture", "pid=" + std::to_string(launcher), after);
        Json started = wait_log("process-start", "parent=" + std::to_string(launcher), after);
        return {started["cmdline"].get<std::string>(), gesture["result"].get<int>()};
    }
};

TEST_F(Input, MessageBoxIsAnsweredByATapOnItsButton) {
    int asker = run(probe_path, "message-box 36 Go on?"); // MB_YESNO | MB_ICONQUESTION
    wait_window("MessageBox");
    auto box = top_level_window("MessageBox");
    ASSERT_TRUE(box);
    EXPECT_EQ((*box)["text"], "Go on?");
    EXPECT_EQ((*box)["caption"], "Probe");
    EXPECT_EQ((*box)["style"], 36);
    // The refused answer must leave the box open, since the tap further down still has to close
    // it.
    auto refused = devsim({"answer", "ok"});
    EXPECT_EQ(refused.exit_code, 1) << "a yes/no box has no OK button";
    // Points into the JSON held by box, so box must outlive it.
    const Json* no_button = nullptr;
    for (const auto& button : (*box)["children"]) {
        if (button["text"] == "No") {
            no_button = &button;
        }
    }
    ASSERT_NE(no_button, nullptr);
    auto rect = (*no_button)["rect"];
    // The rectangle is left, top, right, bottom; a button from 20 to 60 across is tapped at x =
    // 40.
    int x = (rect[0].get<int>() + rect[2].get<int>()) / 2;
    int y = (rect[1].get<int>() + rect[3].get<int>()) / 2;
    devsim_ok({"tap", std::to_string(x), std::to_string(y)});
    EXPECT_EQ(wait_exit(asker), 7) << "IDNO";
    EXPECT_FALSE(top_level_window("MessageBox"));
    EXPECT_EQ(wait_log("message-box-closed")["answer"], 7);
}

TEST_F(Input, StylusThatMovesAwayIsATapAndOneThatStaysIsAHold) {
    write_device_file(settings_path, both_actions);
    int launcher = run_launcher();
    std::uint64_t before = last_sequence();
    devsim_ok({"stylus", "down", "10", "10"});
    devsim_ok({"stylus", "move", "25", "10"});
    // Read while the stylus is still down: moving 15 pixels away is enough to settle the gesture
    // as a tap, without the lift.
    auto moved = launched_by(launcher, before);
    devsim_ok({"stylus", "up", "25", "10"});
    EXPECT_EQ(moved, std::make_pair(std::string("-service TAP"), 0));

    // Taken afresh, or the first press's entries could satisfy the waits for the second.
    before = last_sequence();
    devsim_ok({"stylus", "down", "10", "10"});
    devsim_ok({"stylus", "move", "13", "12"}); // within the tolerance
    auto held = launched_by(launcher, before);
    devsim_ok({"stylus", "up", "13", "12"});
    EXPECT_EQ(held, std::make_pair(std::string("-service HOLD"), 1000));
}

// How long after its stylus-down the first hold was recognised.
std::int64_t hold_delay_seen(const std::vector<Json>& entries, std::uint64_t after) {
    // Each later stylus-down replaces this, so the delay runs from the press nearest before the
    // hold: down at 5000 and hold at 5450 give 450. With no hold logged the result is -1, which
    // fails the callers' lower bounds.
    std::int64_t down = -1;
    for (const auto& entry : entries) {
        if (entry["seq"].get<std::uint64_t>() <= after) {
            continue;
        }
        if (entry["event"] == "stylus" && entry["action"] == "down") {
            down = entry["time_ms"].get<std::int64_t>();
        } else if (entry["event"] == "gesture" && entry["result"] == 1000) {
            return entry["time_ms"].get<std::int64_t>() - down;
        }
    }
    return -1;
}

TEST_F(Input, HoldIsRecognisedAfterTheDelay) {
    write_device_file(settings_path, both_actions);
    run_launcher();
    std::uint64_t before = last_sequence();
    devsim_ok({"hold", "10", "10", "--ms", "700"});
    // Waiting for the started program ensures that the hold has been acted on before the log is
    // read.
    wait_log("process-start", "cmdline=-service HOLD", before);
    auto delay = hold_delay_seen(log(), before);
    EXPECT_GE(delay, 400);
}

class LongHoldInput : public Input {
  protected:
    std::vector<std::string> start_options() const override { return {"--long-hold-delay"}; }
};

TEST_F(LongHoldInput, HoldTakesTheLongDelay) {
    write_device_file(settings_path, both_actions);
    run_launcher();
    std::uint64_t before = last_sequence();
    // Held well past the 800 ms bound, so the longer delay can run out before the stylus lifts.
    devsim_ok({"hold", "10", "10", "--ms", "1200"});
    wait_log("process-start", "cmdline=-service HOLD", before);
    EXPECT_GE(hold_delay_seen(log(), before), 800);
}

} // namespace
} // namespace tapdock::testing
