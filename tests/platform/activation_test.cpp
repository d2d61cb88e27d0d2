// Windows as a person sees them across programs: a message box that closes gives the settings
// program back its soft keys, another program brought to the front takes the soft keys, the bar
// and the taskbar button with it, the program below becomes active when the front one ends, a
// tap on a window that is not active activates it as its WM_MOUSEACTIVATE answer says, and what
// is open moves with a turn of the screen.
#include "message_sequence.h"
#include "package_test.h"

#include "include/device_constants.h"

#include <algorithm>

namespace tapdock::testing {
namespace {

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr const char* messaging_program = "\\Windows\\tmail.exe";
constexpr const char* activation_probe = "\\Program Files\\Tapdock\\activation_probe.exe";
// The tap group enabled, so that its Browse button opens the file chooser.
const std::string tap_settings = "0\n1\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service HOLD\n\n\n";
constexpr int tap_browse = 1033; // the settings dialog's Browse button of the tap group
// Tap-and-hold starts the messaging program for an SMS; tap is off.
const std::string sms_settings = "1\n0\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-service \"SMS\"\n\n\n";

class Activation : public PackageTest {
  protected:
    // The top-level windows, front first, as class names.
    std::vector<std::string> front_to_back() const {
        std::vector<std::string> classes;
        for (const auto& window : query("windows")) {
            classes.push_back(window["class"]);
        }
        return classes;
    }
    std::size_t position_of(const std::vector<std::string>& order, const std::string& name) const {
        auto found = std::find(order.begin(), order.end(), name);
        EXPECT_NE(found, order.end()) << "no window of class " << name;
        return static_cast<std::size_t>(found - order.begin());
    }
    Json window_of_class(const std::string& class_name) const {
        auto window = top_level_window(class_name);
        EXPECT_TRUE(window) << "no window of class " << class_name;
        return window.value_or(Json::object({{"hwnd", 0}, {"visible", nullptr}}));
    }
    std::string taskbar_title() const { return window_of_class("HHTaskBar")["title"]; }
    // Whether the window or one of its children has the focus.
    static bool holds_focus(const Json& window) {
        if (window["focused"] == true) {
            return true;
        }
        for (const auto& child : window["children"]) {
            if (holds_focus(child)) {
                return true;
            }
        }
        return false;
    }
    // Exit's question, asked by the left soft key.
    Json ask_to_exit() const {
        std::uint64_t before = last_sequence();
        devsim_ok({"key", "left-soft"});
        return wait_log("message-box", "", before);
    }
};

TEST_F(Activation, ExitAnsweredNoLeavesTheSettingsProgramActiveAndExitAsksAgain) {
    int pid = open_settings();
    Json dialog = window_of_class("Dialog");
    Json question = ask_to_exit();
    EXPECT_EQ(question["caption"], "Confirm");
    EXPECT_EQ(taskbar_title(), "Confirm") << "the box's caption, not its text";
    devsim_ok({"answer", "no"});

    EXPECT_EQ(window_of_class("Dialog")["hwnd"], dialog["hwnd"]);
    EXPECT_TRUE(holds_focus(window_of_class("Dialog"))) << "the focus is back in the dialog";
    EXPECT_EQ(taskbar_title(), "Tapdock");
    Json again = ask_to_exit();
    EXPECT_NE(again["hwnd"], question["hwnd"]);
    devsim_ok({"answer", "yes"});
    EXPECT_EQ(wait_exit(pid), 0);
}

TEST_F(Activation, HoldOnStartBringsMessagingInFrontOfTheSettingsProgramWithItsBarAndButton) {
    write_device_file(settings_file, sms_settings);
    int launcher = run_launcher();
    int settings = open_settings();
    std::uint64_t before = last_sequence();
    devsim_ok({"hold", "10", "10"});
    wait_log("window-shown", "class=Messaging", before);

    auto order = front_to_back();
    std::size_t messaging = position_of(order, "Messaging");
    for (const char* below : {"Dialog", "menu_worker", "TaskbarButton"}) {
        EXPECT_LT(messaging, position_of(order, below)) << below << " is behind Messaging";
    }
    EXPECT_EQ(window_of_class("menu_worker")["visible"], false) << "the settings bar is not shown";
    EXPECT_EQ(window_of_class("TaskbarButton")["visible"], false);
    EXPECT_EQ(taskbar_title(), window_of_class("Messaging")["text"]);
    EXPECT_TRUE(holds_focus(window_of_class("Messaging")));

    // The soft key goes to the program in front, which has no bar: the settings program hears
    // nothing of it.
    before = last_sequence();
    auto refused = devsim({"key", "left-soft"});
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_NE(refused.err.find("no menu bar"), std::string::npos) << refused.err;
    for (const auto& entry : log()) {
        EXPECT_FALSE(entry["seq"].get<std::uint64_t>() > before && entry["event"] == "message-box")
            << "the settings program asked " << entry.dump();
    }

    // A second start brings the settings program back with its bar and button.
    EXPECT_EQ(wait_exit(run(settings_program)), 0);
    order = front_to_back();
    EXPECT_LT(position_of(order, "menu_worker"), position_of(order, "Messaging"));
    EXPECT_LT(position_of(order, "TaskbarButton"), position_of(order, "Messaging"));
    EXPECT_EQ(window_of_class("menu_worker")["visible"], true);
    EXPECT_EQ(window_of_class("TaskbarButton")["visible"], true);
    ask_to_exit();
    devsim_ok({"answer", "yes"});
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_EQ(process(launcher)["state"], "running");
}

TEST_F(Activation, ClosingTheFrontProgramMakesTheOneBelowActiveWithItsTitle) {
    std::uint64_t before = last_sequence();
    int messaging = run(messaging_program, "-service \"SMS\"");
    wait_log("window-shown", "class=Messaging", before);
    int settings = open_settings();
    EXPECT_EQ(taskbar_title(), "Tapdock");
    EXPECT_FALSE(holds_focus(window_of_class("Messaging")));

    ask_to_exit();
    devsim_ok({"answer", "yes"});
    EXPECT_EQ(wait_exit(settings), 0);
    Json below = window_of_class("Messaging");
    EXPECT_TRUE(holds_focus(below));
    EXPECT_EQ(taskbar_title(), below["text"]);
    EXPECT_EQ(process(messaging)["state"], "running");
}

// The file chooser's menu bar failing: its message box answered, the chooser goes before it was
// ever shown, and the settings dialog is the active window again, with its title and soft keys.
TEST_F(Activation, AChooserThatFailsLeavesTheSettingsDialogActiveWithItsMenu) {
    write_device_file(settings_file, tap_settings);
    int pid = open_settings();
    devsim_ok({"fault", "menu-bar"});
    std::uint64_t before = last_sequence();
    devsim_ok({"click", "Tapdock", std::to_string(tap_browse)});
    EXPECT_EQ(wait_log("message-box", "", before)["text"], "Menubar failed");
    devsim_ok({"answer", "ok"});

    Json dialog = window_of_class("Dialog");
    EXPECT_EQ(dialog["text"], "Tapdock");
    EXPECT_TRUE(holds_focus(dialog));
    EXPECT_EQ(taskbar_title(), "Tapdock");
    devsim_ok({"key", "right-soft"});
    wait_window("MenuPopup");
    devsim_ok({"key", "back"});
    ask_to_exit();
    devsim_ok({"answer", "yes"});
    EXPECT_EQ(wait_exit(pid), 0);
}

// The Start menu closes when another program's window comes to the front: it loses the stylus
// capture, and the next tap goes to the program.
TEST_F(Activation, AProgramComingToTheFrontClosesTheStartMenu) {
    devsim_ok({"tap", "10", "10"});
    wait_window("StartMenu");
    std::uint64_t before = last_sequence();
    int messaging = run(messaging_program, "-service \"SMS\"");
    wait_log("window-shown", "class=Messaging", before);
    EXPECT_FALSE(top_level_window("StartMenu")) << "the menu closed";
    EXPECT_EQ(taskbar_title(), window_of_class("Messaging")["text"]);
    devsim_ok({"kill", std::to_string(messaging)});
}

// A tap on a child of a window that is not active: WM_MOUSEACTIVATE to the child, whose default
// asks its parent, then as the parent's answer says the window is activated by the click
// (WA_CLICKACTIVE) and gets the focus, and the press reaches the child or is eaten.
struct TapCase {
    const char* name;
    int answer; // the parent's answer to WM_MOUSEACTIVATE; 0: its default procedure's
    bool activates;
    bool press_goes_on;
};

void PrintTo(const TapCase& tap, std::ostream* out) {
    *out << tap.name;
}

class TapActivation : public Activation, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapActivation, ActivatesAsTheAnswerSaysAndPassesThePressOn) {
    std::uint64_t before = last_sequence();
    int pid = run(activation_probe, std::to_string(GetParam().answer));
    wait_log("probe-ready", "", before);
    std::uint64_t ready = last_sequence();
    devsim_ok({"tap", "30", "130"}); // on the child, in the left window's lower half
    Json lifted = wait_log("probe-lifted", "", ready);
    EXPECT_EQ(wait_exit(pid), 0);

    auto received = received_messages(log(), ready);
    ASSERT_FALSE(received.empty());
    // The first message names the tapped child's top-level window.
    auto left = static_cast<std::int64_t>(received.front().wparam);
    std::int64_t where = HTCLIENT | (WM_LBUTTONDOWN << 16);
    auto top = static_cast<std::uint64_t>(left);
    std::vector<ExpectedMessage> expected = {{"child", WM_MOUSEACTIVATE, top, where},
                                             {"left", WM_MOUSEACTIVATE, top, where}};
    if (GetParam().activates) {
        expected.insert(expected.end(), {{"right", WM_NCACTIVATE, 0, left},
                                         {"right", WM_ACTIVATE, WA_INACTIVE, left},
                                         {"left", WM_NCACTIVATE, 1, any_value},
                                         {"left", WM_ACTIVATE, WA_CLICKACTIVE, any_value},
                                         {"right", WM_KILLFOCUS, top, 0},
                                         {"left", WM_SETFOCUS, any_value, 0}});
    }
    if (GetParam().press_goes_on) {
        expected.push_back({"child", WM_LBUTTONDOWN, MK_LBUTTON, any_value});
    }
    expected.push_back({"child", WM_LBUTTONUP, 0, any_value});
    EXPECT_TRUE(messages_match(expected, received));
    EXPECT_EQ(lifted["left_active"], GetParam().activates);
}

INSTANTIATE_TEST_SUITE_P(
    MouseActivateAnswers, TapActivation,
    ::testing::Values(TapCase{"Default", 0, true, true},
                      TapCase{"Activate", MA_ACTIVATE, true, true},
                      TapCase{"ActivateAndEat", MA_ACTIVATEANDEAT, true, false},
                      TapCase{"NoActivate", MA_NOACTIVATE, false, true},
                      TapCase{"NoActivateAndEat", MA_NOACTIVATEANDEAT, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A turn of the screen takes what is open along: the settings program's popup stays on its bar,
// the message box in the middle, the Start menu below the taskbar.
TEST_F(Activation, RotationPlacesOpenPopupsMessageBoxesAndTheStartMenuAgain) {
    int pid = open_settings();
    auto rect_of = [this](const std::string& class_name) {
        return window_of_class(class_name)["rect"].get<std::vector<int>>();
    };
    devsim_ok({"key", "right-soft"});
    wait_window("MenuPopup");
    devsim_ok({"rotate", "landscape"});
    auto popup = rect_of("MenuPopup");
    auto bar = rect_of("menu_worker");
    EXPECT_EQ(bar, (std::vector<int>{0, 214, 320, 240}));
    EXPECT_EQ(popup[3], bar[1]) << "the popup stands on the bar";
    EXPECT_EQ(popup[2] - popup[0], 160);
    EXPECT_LE(popup[2], 320);
    devsim_ok({"key", "back"});
    devsim_ok({"rotate", "portrait"});

    ask_to_exit();
    devsim_ok({"rotate", "landscape"});
    auto box = rect_of("MessageBox");
    EXPECT_EQ(box[0] + box[2], 320) << "centred across";
    EXPECT_EQ(box[1] + box[3], 240) << "centred down";
    auto button = window_of_class("MessageBox")["children"].back()["rect"].get<std::vector<int>>();
    EXPECT_EQ(button[2], box[2]) << "the last button ends at the box's right edge";
    EXPECT_EQ(button[3], box[3]) << "and at its bottom";
    devsim_ok({"answer", "no"});
    devsim_ok({"rotate", "portrait"});

    devsim_ok({"tap", "10", "10"}); // Start
    wait_window("StartMenu");
    EXPECT_EQ(rect_of("StartMenu"), (std::vector<int>{0, 26, 160, 52})) << "one row: no programs";
    devsim_ok({"rotate", "landscape"});
    EXPECT_EQ(rect_of("StartMenu"), (std::vector<int>{0, 26, 213, 52}));
    devsim_ok({"tap", "300", "200"}); // outside: the menu closes
    devsim_ok({"rotate", "portrait"});
    ask_to_exit();
    devsim_ok({"answer", "yes"});
    EXPECT_EQ(wait_exit(pid), 0);
}

} // namespace
} // namespace tapdock::testing
