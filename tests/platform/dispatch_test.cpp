// Stylus-downs on the hooked taskbar: tap and tap-and-hold inside the hot rectangle start the
// configured programs or warn, everything else reaches the taskbar.
#include "package_test.h"

namespace tapdock::testing {
namespace {

const std::string settings_path = "\\Program Files\\Tapdock\\settings.ini";
const std::string default_parameters = "-service \"SMS\" -to \"\" -body \"\"";
// One value per line in the order Settings::text() writes them: hold switch 1, tap switch 0, x 0,
// y 0, width 54, height 25, hold path, hold parameters, then an empty tap path. The tap parameters
// line is left out altogether.
const std::string default_settings =
    "1\n0\n0\n0\n54\n25\n\\windows\\tmail.exe\n" + default_parameters + "\n\n";

enum class Gesture { Tap, Hold };
// A gesture has exactly one of these outcomes; expect_outcome checks that the signs of the others
// are absent. Whether the Start menu opened is kept apart, in Observed::start_menu.
enum class Outcome { HoldAction, TapAction, HoldWarning, TapWarning, PassedOn };

const char* name_of(Outcome outcome) {
    switch (outcome) {
        case Outcome::HoldAction:
            return "hold action";
        case Outcome::TapAction:
            return "tap action";
        case Outcome::HoldWarning:
            return "hold warning";
        case Outcome::TapWarning:
            return "tap warning";
        case Outcome::PassedOn:
            return "passed on";
    }
    // Reached only for a value outside the enumeration. With no default label in the switch,
    // compilers can warn when a new outcome is left out.
    return "";
}

// Settings for a test to change field by field before writing them out. The order in text() is the
// file format, since a value is known only by its line. The numbers are strings so that a test can
// write ones that fit no int, such as 99999999999.
struct Settings {
    bool hold = true;
    bool tap = false;
    std::string x = "0", y = "0", width = "54", height = "25";
    // Hold and tap start the same program, so only the parameters tell which action ran;
    // expect_outcome compares the logged command line with these two values.
    std::string hold_path = "\\windows\\tmail.exe", hold_parameters = "-service HOLD";
    std::string tap_path = "\\windows\\tmail.exe", tap_parameters = "-service TAP";
    std::string text() const {
        return std::string(hold ? "1" : "0") + "\n" + (tap ? "1" : "0") + "\n" + x + "\n" + y +
               "\n" + width + "\n" + height + "\n" + hold_path + "\n" + hold_parameters + "\n" +
               tap_path + "\n" + tap_parameters + "\n";
    }
};

// What happened after one stylus gesture, read from the event log.
struct Observed {
    std::vector<Json> launches;      // process-start of programs the launcher started
    std::vector<Json> warnings;      // message-box
    std::vector<Json> taskbar_downs; // stylus-downs the taskbar's own procedure received
    std::vector<Json> gestures;      // gesture tests the launcher made
    bool start_menu = false;
};

// Each test follows the same path: restart_launcher_with puts settings in place and starts a
// launcher, last_sequence marks the log, perform makes the gesture, observe collects what the log
// gained since the mark, and expect_outcome judges it. The mark must be taken after the restart
// and before the gesture, or the entries of one case run into those of another.
class Dispatch : public PackageTest {
  protected:
    // Can be called repeatedly within one test: a launcher from an earlier call is told to stop
    // and must exit with 0 before the settings change, so two never run together. Passing nullopt
    // means no settings file at all, which differs from an empty one.
    void restart_launcher_with(const std::optional<std::string>& settings) {
        if (launcher_ != 0) {
            devsim_ok({"signal", "Tapdock"});
            ASSERT_EQ(wait_exit(launcher_), 0);
        }
        if (settings) {
            write_device_file(settings_path, *settings);
        } else {
            // Removing a file that does not exist is no error here; remove just returns false.
            std::filesystem::remove(host_path(settings_path));
        }
        launcher_ = run_launcher();
    }
    void perform(Gesture gesture, int x, int y) const {
        if (gesture == Gesture::Hold) {
            devsim_ok({"hold", std::to_string(x), std::to_string(y), "--ms", "700"});
        } else {
            devsim_ok({"tap", std::to_string(x), std::to_string(y)});
        }
    }
    // Waits for the expected outcome, then for a message sent through the taskbar after it, so
    // that anything else the gesture caused is in the log too.
    Observed observe(std::uint64_t after, Outcome expected) const {
        switch (expected) {
            case Outcome::HoldAction:
            case Outcome::TapAction:
                // Filtering on the parent keeps programs started by anyone else from ending the
                // wait.
                wait_log("process-start", "parent=" + std::to_string(launcher_), after);
                break;
            case Outcome::HoldWarning:
            case Outcome::TapWarning:
                wait_log("message-box", "", after);
                // The box is shown from inside the launcher's hook while the taskbar waits for it,
                // so it has to be answered before the marker message below is sent through that
                // same taskbar.
                devsim_ok({"answer", "ok"});
                break;
            case Outcome::PassedOn:
                wait_log("taskbar-stylus-down", "", after);
                break;
        }
        // The marker that closes the observation. 0x8123 is 33059 in decimal, which is how the log
        // gives it and what the wait below looks for.
        devsim_ok({"send", std::to_string(taskbar()), "0x8123", "0", "0"});
        std::uint64_t last =
            wait_log("taskbar-message", "msg=33059", after)["seq"].get<std::uint64_t>();
        Observed observed;
        for (const auto& entry : log()) {
            auto sequence = entry["seq"].get<std::uint64_t>();
            // Keeps entries after the mark up to and including the marker. With after 40 and last
            // 52, entries 41 to 52 count, so an unexpected second launch or warning in that
            // stretch is seen as well.
            if (sequence <= after || sequence > last) {
                continue;
            }
            if (entry["event"] == "process-start" && entry["parent"] == launcher_) {
                observed.launches.push_back(entry);
            } else if (entry["event"] == "message-box") {
                observed.warnings.push_back(entry);
            } else if (entry["event"] == "taskbar-stylus-down") {
                observed.taskbar_downs.push_back(entry);
            } else if (entry["event"] == "gesture" && entry["pid"] == launcher_) {
                observed.gestures.push_back(entry);
            } else if (entry["event"] == "window-shown" && entry["class"] == "StartMenu") {
                observed.start_menu = true;
            }
        }
        // An open Start menu would be in the way of the next gesture, so it is closed and its
        // closing awaited. This tap comes after the marker, so its own entries are not in the
        // result.
        if (observed.start_menu) {
            devsim_ok({"tap", "230", "310"});
            wait_log("window-closed", "class=StartMenu", after);
        }
        return observed;
    }
    // Checks both that the expected thing happened once and that the other outcomes left no trace.
    // The ASSERT on a size guards the [0] that follows it; when it fails it leaves only this
    // function, and the calling test carries on.
    void expect_outcome(const Observed& observed, Outcome expected,
                        const std::string& context) const {
        SCOPED_TRACE(context + ", expected " + name_of(expected));
        switch (expected) {
            case Outcome::HoldAction:
            case Outcome::TapAction:
                ASSERT_EQ(observed.launches.size(), 1u);
                EXPECT_EQ(observed.launches[0]["cmdline"],
                          expected == Outcome::HoldAction ? "-service HOLD" : "-service TAP");
                EXPECT_TRUE(observed.warnings.empty());
                EXPECT_TRUE(observed.taskbar_downs.empty());
                break;
            case Outcome::HoldWarning:
            case Outcome::TapWarning:
                EXPECT_TRUE(observed.launches.empty());
                ASSERT_EQ(observed.warnings.size(), 1u);
                EXPECT_EQ(observed.warnings[0]["text"],
                          expected == Outcome::HoldWarning
                              ? "You must specify path for tap-and-hold!"
                              : "You must specify path for tap!");
                EXPECT_TRUE(observed.taskbar_downs.empty());
                break;
            case Outcome::PassedOn:
                EXPECT_TRUE(observed.launches.empty());
                EXPECT_TRUE(observed.warnings.empty());
                EXPECT_EQ(observed.taskbar_downs.size(), 1u);
                break;
        }
    }
    // Pid of the launcher under test, 0 when none is running. observe matches launches and gesture
    // tests against it, so a test that starts the launcher another way must set it first.
    int launcher_ = 0;
};

TEST_F(Dispatch, WithoutSettingsHoldWarnsAndTapOpensTheStartMenu) {
    restart_launcher_with(std::nullopt);
    std::uint64_t before = last_sequence();
    perform(Gesture::Hold, 10, 10);
    Json box = wait_log("message-box", "", before);
    EXPECT_EQ(box["text"], "You must specify path for tap-and-hold!");
    EXPECT_EQ(box["caption"], "Warning!");
    EXPECT_EQ(box["style"], 0x40030);
    EXPECT_EQ(box["owner"], taskbar());
    // Uses the same mark as the wait above, so it finds the box already logged, and it is this
    // call that answers it.
    Observed held = observe(before, Outcome::HoldWarning);
    expect_outcome(held, Outcome::HoldWarning, "hold");
    EXPECT_FALSE(held.start_menu);

    before = last_sequence();
    perform(Gesture::Tap, 10, 10);
    Observed tapped = observe(before, Outcome::PassedOn);
    expect_outcome(tapped, Outcome::PassedOn, "tap");
    EXPECT_TRUE(tapped.start_menu);
}

TEST_F(Dispatch, DefaultSettingsHoldOpensANewSmsAndTapOpensTheStartMenu) {
    restart_launcher_with(default_settings);
    std::uint64_t before = last_sequence();
    perform(Gesture::Hold, 10, 10);
    Observed held = observe(before, Outcome::HoldAction);
    // expect_outcome does not fit here, as it wants the command line "-service HOLD" from
    // Settings; the checks are written out for the default parameters instead.
    ASSERT_EQ(held.launches.size(), 1u);
    // The log gives the folder with a capital W although the settings spell it in lower case.
    EXPECT_EQ(held.launches[0]["path"], "\\Windows\\tmail.exe");
    EXPECT_EQ(held.launches[0]["cmdline"], default_parameters);
    EXPECT_FALSE(held.start_menu);
    EXPECT_TRUE(held.taskbar_downs.empty());
    Json compose = wait_log("messaging-compose", "", before);
    EXPECT_EQ(compose["service"], "SMS");
    EXPECT_EQ(compose["to"], "");
    EXPECT_EQ(compose["body"], "");

    before = last_sequence();
    perform(Gesture::Tap, 10, 10);
    Observed tapped = observe(before, Outcome::PassedOn);
    expect_outcome(tapped, Outcome::PassedOn, "tap");
    EXPECT_TRUE(tapped.start_menu);
}

// All eight combinations of two switches and two gestures. A hold with tap-and-hold on takes the
// hold action whatever the tap switch says; otherwise the tap switch decides between the tap
// action and the taskbar. With tap-and-hold off a held stylus therefore counts as a tap.
TEST_F(Dispatch, OutcomeFollowsTheSwitchesAndTheGesture) {
    struct Case {
        bool hold_enabled;
        Gesture gesture;
        bool tap_enabled;
        Outcome outcome;
    } cases[] = {
        {true, Gesture::Hold, true, Outcome::HoldAction},
        {true, Gesture::Hold, false, Outcome::HoldAction},
        {true, Gesture::Tap, true, Outcome::TapAction},
        {true, Gesture::Tap, false, Outcome::PassedOn},
        {false, Gesture::Hold, true, Outcome::TapAction},
        {false, Gesture::Tap, true, Outcome::TapAction},
        {false, Gesture::Hold, false, Outcome::PassedOn},
        {false, Gesture::Tap, false, Outcome::PassedOn},
    };
    for (const auto& entry : cases) {
        Settings settings;
        settings.hold = entry.hold_enabled;
        settings.tap = entry.tap_enabled;
        restart_launcher_with(settings.text());
        std::uint64_t before = last_sequence();
        perform(entry.gesture, 10, 10);
        std::string context = std::string("hold ") + (entry.hold_enabled ? "on" : "off") + ", " +
                              (entry.gesture == Gesture::Hold ? "held" : "tapped") + ", tap " +
                              (entry.tap_enabled ? "on" : "off");
        Observed observed = observe(before, entry.outcome);
        expect_outcome(observed, entry.outcome, context);
        // The gesture test is made exactly when tap-and-hold is switched on.
        EXPECT_EQ(observed.gestures.size(), entry.hold_enabled ? 1u : 0u) << context;
    }
}

// A missing path leads to a warning, not to the other action or the taskbar. The second half
// reuses the same settings with hold switched off, so the hold path, still empty, no longer
// matters and the empty tap path is what warns.
TEST_F(Dispatch, HoldWithoutPathWarnsEvenWhenTapIsSetUp) {
    Settings settings;
    settings.tap = true;
    settings.hold_path = "";
    restart_launcher_with(settings.text());
    std::uint64_t before = last_sequence();
    perform(Gesture::Hold, 10, 10);
    expect_outcome(observe(before, Outcome::HoldWarning), Outcome::HoldWarning, "hold");
    settings.hold = false;
    settings.tap_path = "";
    restart_launcher_with(settings.text());
    before = last_sequence();
    perform(Gesture::Tap, 10, 10);
    expect_outcome(observe(before, Outcome::TapWarning), Outcome::TapWarning, "tap");
}

// The rectangle takes in its left and top edges but not its right and bottom ones: x 10 with width
// 20 covers 10 to 29. A negative size is not turned round, so 20 with width -10 does not contain
// 15. For x 5 with the biggest width the right edge stays at 2147483647; a sum that wrapped would
// be negative and leave 10 outside.
TEST_F(Dispatch, HotRectangleEdges) {
    constexpr const char* biggest = "2147483647";
    constexpr const char* beyond = "99999999999";
    struct Case {
        std::string x, y, width, height;
        int stylus_x, stylus_y;
        bool inside;
    } cases[] = {
        {"0", "0", "54", "25", 0, 0, true},
        {"0", "0", "54", "25", 53, 24, true},
        {"0", "0", "54", "25", 54, 10, false}, // the right edge is outside
        {"0", "0", "54", "25", 10, 25, false}, // the bottom edge is outside
        {"10", "5", "20", "10", 10, 5, true},
        {"10", "5", "20", "10", 9, 5, false},
        {"10", "5", "20", "10", 29, 14, true},
        {"10", "5", "20", "10", 30, 14, false},
        {"0", "0", "0", "25", 0, 0, false}, // no width: nothing is inside
        {"0", "0", "54", "0", 0, 0, false},
        {"0", "0", "-54", "25", 0, 0, false},
        {"20", "20", "-10", "-10", 15, 15, false},
        // Sums beyond 32 bits stop at the end of the range.
        {"5", "0", biggest, "25", 10, 10, true},
        {"0", "0", beyond, beyond, 200, 20, true},
        {biggest, "0", biggest, "25", 10, 10, false},
        {"-2147483648", "0", "-2147483648", "25", 10, 10, false},
    };
    for (const auto& entry : cases) {
        Settings settings;
        // With hold off and tap on, the rectangle alone decides: inside gives the tap action,
        // outside the taskbar.
        settings.hold = false;
        settings.tap = true;
        settings.x = entry.x;
        settings.y = entry.y;
        settings.width = entry.width;
        settings.height = entry.height;
        restart_launcher_with(settings.text());
        std::uint64_t before = last_sequence();
        perform(Gesture::Tap, entry.stylus_x, entry.stylus_y);
        Outcome expected = entry.inside ? Outcome::TapAction : Outcome::PassedOn;
        expect_outcome(observe(before, expected), expected,
                       "rectangle " + entry.x + "," + entry.y + " " + entry.width + "x" +
                           entry.height + ", stylus " + std::to_string(entry.stylus_x) + "," +
                           std::to_string(entry.stylus_y));
    }
}

// Parameters of nothing but spaces count as empty, and the program then gets a null command line,
// not an empty string. "x" shows that real parameters still arrive.
TEST_F(Dispatch, EmptyParametersPassNone) {
    for (const std::string& parameters : {std::string(""), std::string("   "), std::string("x")}) {
        Settings settings;
        settings.hold = false;
        settings.tap = true;
        settings.tap_parameters = parameters;
        restart_launcher_with(settings.text());
        std::uint64_t before = last_sequence();
        perform(Gesture::Tap, 10, 10);
        Json started = wait_log("process-start", "parent=" + std::to_string(launcher_), before);
        if (parameters == "x") {
            EXPECT_EQ(started["cmdline"], "x");
        } else {
            EXPECT_TRUE(started["cmdline"].is_null()) << "\"" << parameters << "\"";
        }
    }
}

TEST_F(Dispatch, StopRequestDuringTheWarningIsHonouredOnceAnswered) {
    restart_launcher_with(std::nullopt);
    std::uint64_t before = last_sequence();
    perform(Gesture::Hold, 10, 10);
    wait_log("message-box", "", before);
    devsim_ok({"signal", "Tapdock"});
    // The stop request is already made, but the launcher is still inside its message box and must
    // not end under it.
    EXPECT_EQ(process(launcher_)["state"], "running");
    devsim_ok({"answer", "ok"});
    EXPECT_EQ(wait_exit(launcher_), 0);
    // On its way out the launcher has given the taskbar's window procedure back to the shell.
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid());
    launcher_ = 0;
}

// Here the probe program starts the launcher and ends, so the pid has to come from the log, and
// the launcher must go on working without its parent.
TEST_F(Dispatch, LauncherStartedBySpawnLauncherLaunchesOnHold) {
    write_device_file(settings_path, default_settings);
    std::uint64_t before = last_sequence();
    int starter = run(probe_path, "spawn");
    EXPECT_EQ(wait_exit(starter), 0);
    Json started = wait_log("process-start", "path=" + std::string(launcher_path), before);
    launcher_ = started["pid"].get<int>();
    EXPECT_EQ(started["parent"], starter);
    // run_launcher is not used here, so the test itself waits until the launcher has replaced a
    // window procedure; a hold made earlier could reach a taskbar not yet hooked.
    wait_log("wndproc-set", "by_pid=" + std::to_string(launcher_), before);
    before = last_sequence();
    perform(Gesture::Hold, 10, 10);
    Observed held = observe(before, Outcome::HoldAction);
    ASSERT_EQ(held.launches.size(), 1u);
    EXPECT_EQ(held.launches[0]["cmdline"], default_parameters);
}

} // namespace
} // namespace tapdock::testing
