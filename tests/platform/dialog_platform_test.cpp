// Dialogs, their controls and the menu bar on the device, through the dialog probe: the probe's
// dialog procedure records what it sees, and the device tool shows the windows' state.
#include "package_test.h"

#include "../../platform/include/device_constants.h"

namespace tapdock::testing {
namespace {

constexpr const char* dialog_probe_path = "\\Program Files\\Tapdock\\dialog_probe.exe";
// The tool finds the dialog by this caption when it clicks or closes, and the helpers below find
// it the same way.
constexpr const char* controls_caption = "Probe Controls";

// These numbers go to the click command and are compared with the ids the device reports, so they
// must stay equal to the ones in the probe's dialog.
constexpr int id_check = 201, id_radio_a = 202, id_radio_b = 203, id_radio_c = 204, id_number = 205,
              id_limited = 206, id_disabled = 208;
constexpr int command_done = 310, command_second = 321;

// The helpers share one pattern: note the log's last sequence number, act, then look only at later
// entries. Without that an equal entry from an earlier step would satisfy a wait at once. Window
// state comes from a fresh query each time, never from a stored copy.
class DialogTest : public PackageTest {
  protected:
    // Starts the probe and waits until its dialog has been activated and shown.
    int open(const std::string& scenario) {
        std::uint64_t before = last_sequence();
        int pid = run(dialog_probe_path, scenario);
        // Only this scenario stays open for input. The others run to their end on their own, so
        // their tests wait for the exit instead. Both waits start from the same number, so the two
        // entries may come in either order.
        if (scenario == "controls") {
            wait_log("probe-activate", "state=1", before);
            wait_log("window-shown", "class=Dialog", before);
        }
        return pid;
    }

    // Gives a copy of the first match as it was at the time of the query, so a caller that needs
    // later state has to ask again.
    std::optional<Json> top_level_with_text(const std::string& text) const {
        for (const auto& window : query("windows")) {
            if (window["text"] == text) {
                return window;
            }
        }
        return std::nullopt;
    }

    // Looks only at the dialog's direct children. A missing control is recorded as a failure and a
    // null value returned, so the test goes on and its own comparison fails as well.
    Json control(int id) const {
        auto dialog = top_level_with_text(controls_caption);
        if (dialog) {
            for (const auto& child : (*dialog)["children"]) {
                if (child["id"] == id) {
                    return child;
                }
            }
        }
        ADD_FAILURE() << "no control " << id;
        return Json();
    }

    // Taps a control and waits until the dialog has heard of it.
    void click_and_wait(int id) {
        // The number is taken before the click, since the dialog may have been told before the
        // tool returns. A control that sends nothing, such as a disabled one, would leave the wait
        // unanswered.
        std::uint64_t before = last_sequence();
        devsim_ok({"click", controls_caption, std::to_string(id)});
        wait_log("probe-command", "id=" + std::to_string(id), before);
    }

    // Entries come back in log order, and the one numbered exactly "after" is left out. Numbering
    // starts at 1, so the default of 0 takes the whole log.
    std::vector<Json> events_named(const std::string& name, std::uint64_t after = 0) const {
        std::vector<Json> found;
        for (const auto& entry : log()) {
            if (entry["event"] == name && entry["seq"].get<std::uint64_t>() > after) {
                found.push_back(entry);
            }
        }
        return found;
    }

    // This looks once and does not wait. A false answer means only "not so far", so a test that
    // wants silence must first make sure that the input has been handled.
    bool dialog_heard(int id, int code, std::uint64_t after = 0) const {
        for (const auto& entry : events_named("probe-command", after)) {
            if (entry["id"] == id && entry["code"] == code) {
                return true;
            }
        }
        return false;
    }
};

// The parameter is the probe's scenario name, so both template forms must meet exactly the same
// numbers.
class DialogTemplateForms : public DialogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DialogTemplateForms, DialogUnitsFollowTheFontAndEndDialogInsideInitDialogReturns) {
    int pid = open(GetParam());
    EXPECT_EQ(wait_exit(pid), 7);
    Json client = wait_log("probe-client");
    EXPECT_EQ(client["width"], 210);  // 140 units at 6 pixels per 4
    // 202 * 13 / 8 is 328.25, which rounds down.
    EXPECT_EQ(client["height"], 328); // 202 units at 13 pixels per 8
    EXPECT_EQ(client["top"], 26);     // below the taskbar
    Json button = wait_log("probe-control");
    // At the same scale these pixels stand for 10, 16, 40 and 14 units. The height is 14 * 13 / 8
    // = 22.75, which rounds up to 23.
    EXPECT_EQ(button["left"], 15);
    EXPECT_EQ(button["top"], 26);
    EXPECT_EQ(button["width"], 60);
    EXPECT_EQ(button["height"], 23);
    // The owner is disabled while the dialog is modal and enabled again after it.
    EXPECT_EQ(wait_log("probe-owner")["enabled"], false);
    EXPECT_EQ(wait_log("probe-owner")["parent_is_owner"], true);
    Json returned = wait_log("probe-returned");
    // The same 7 must come back from the dialog call, in the device's own log entry and as the
    // probe's exit code.
    EXPECT_EQ(returned["result"], 7);
    EXPECT_EQ(returned["owner_enabled"], true);
    std::vector<bool> enables;
    for (const auto& entry : events_named("probe-owner-enable")) {
        enables.push_back(entry["enabled"].get<bool>());
    }
    // Comparing the whole list checks the order and also that the owner was switched just twice.
    EXPECT_EQ(enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(wait_log("dialog-ended")["result"], 7);
    // Ended before it was shown, the dialog never appeared.
    for (const auto& entry : events_named("window-shown")) {
        EXPECT_NE(entry["class"], "Dialog");
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndExtended, DialogTemplateForms,
                         ::testing::Values("units", "units-ex"));

class VgaDialogTest : public DialogTest {
  protected:
    // The fixture takes its start options from this override, so the device under these tests has
    // the larger display from the beginning.
    std::vector<std::string> start_options() const override { return {"--display", "vga"}; }
};

TEST_F(VgaDialogTest, DialogUnitsDoubleAtTwiceTheDensity) {
    int pid = open("units");
    EXPECT_EQ(wait_exit(pid), 7);
    Json client = wait_log("probe-client");
    EXPECT_EQ(client["width"], 420);
    // Rounding comes after the scaling: 202 * 26 / 8 is 656.5 and gives 657, whereas doubling the
    // rounded 328 would give 656.
    EXPECT_EQ(client["height"], 657); // 656.5 rounds up
    EXPECT_EQ(client["top"], 52);
}

TEST_F(DialogTest, FullScreenDialogFillsTheSpaceBetweenTaskbarAndMenuBar) {
    open("controls");
    Json size = wait_log("probe-size");
    EXPECT_EQ(size["width"], 240);
    // The display's 320 rows less 26 for the taskbar and 26 for the menu bar leave 268.
    EXPECT_EQ(size["height"], 268);
    EXPECT_EQ(size["left"], 0);
    EXPECT_EQ(size["top"], 26);
    auto dialog = top_level_with_text(controls_caption);
    ASSERT_TRUE(dialog);
    EXPECT_EQ((*dialog)["class"], "Dialog");
    // The rectangle lists left, top, right and bottom, so the last number is 26 + 268 = 294, the
    // row where the menu bar begins.
    EXPECT_EQ((*dialog)["rect"], Json::array({0, 26, 240, 294}));
    EXPECT_EQ((*top_level_window("HHTaskBar"))["title"], controls_caption);
    auto done_button = top_level_window("TaskbarButton");
    ASSERT_TRUE(done_button);
    EXPECT_EQ((*done_button)["text"], "ok");
    // The "ok" button is a top-level window of its own, tied to the dialog only by this handle.
    EXPECT_EQ((*done_button)["target"], (*dialog)["hwnd"]);
}

TEST_F(DialogTest, CheckBoxTogglesAndTellsTheDialog) {
    open("controls");
    // Three clicks are needed to show a toggle: a box that merely became checked would already
    // fail at the second.
    for (int expected : {1, 0, 1}) {
        click_and_wait(id_check);
        EXPECT_EQ(control(id_check)["checked"], expected);
    }
}

TEST_F(DialogTest, RadioButtonUnchecksOnlyTheOthersOfItsGroup) {
    open("controls");
    // The first two buttons form one group and the third belongs to another. Clicking the third
    // leaves the second checked, giving 0, 1, 1; clicking the first then clears the second but not
    // the third, giving 1, 0, 1.
    struct Step {
        int clicked;
        int a, b, c;
    } steps[] = {
        {id_radio_a, 1, 0, 0}, {id_radio_b, 0, 1, 0}, {id_radio_c, 0, 1, 1}, {id_radio_a, 1, 0, 1}};
    for (const auto& step : steps) {
        click_and_wait(step.clicked);
        EXPECT_EQ(control(id_radio_a)["checked"], step.a) << "after " << step.clicked;
        EXPECT_EQ(control(id_radio_b)["checked"], step.b) << "after " << step.clicked;
        EXPECT_EQ(control(id_radio_c)["checked"], step.c) << "after " << step.clicked;
    }
}

TEST_F(DialogTest, DisabledControlIgnoresTheStylus) {
    open("controls");
    EXPECT_EQ(control(id_disabled)["enabled"], false);
    // The helper that waits is not used, because the dialog should never hear of this click.
    devsim_ok({"click", controls_caption, std::to_string(id_disabled)});
    // Input is handled in order: once the next tap is heard, the first one has been handled.
    click_and_wait(id_check);
    EXPECT_FALSE(dialog_heard(id_disabled, BN_CLICKED));
    EXPECT_EQ(control(id_disabled)["checked"], 0);
}

TEST_F(DialogTest, ArrowKeysMoveTheFocusFromTabStopToTabStop) {
    open("controls");
    EXPECT_EQ(control(id_check)["focused"], true); // WM_INITDIALOG returned TRUE
    // Moving down from the first radio button skips the second, which is not a tab stop, and lands
    // on the third. The last step goes up, to show that the way back skips nothing else.
    struct Step {
        const char* key;
        int focused;
    } steps[] = {
        {"down", id_radio_a}, {"down", id_radio_c}, {"down", id_number}, {"up", id_radio_c}};
    for (const auto& step : steps) {
        devsim_ok({"key", step.key});
        EXPECT_EQ(control(step.focused)["focused"], true) << step.key << " to " << step.focused;
    }
}

TEST_F(DialogTest, NumberEditTakesOnlyDigits) {
    open("controls");
    click_and_wait(id_number);
    EXPECT_EQ(control(id_number)["focused"], true);
    std::uint64_t before = last_sequence();
    devsim_ok({"type", "1a2-b3"});
    // The two letters and the minus sign are dropped one by one, and the digits around them are
    // kept in order.
    EXPECT_EQ(control(id_number)["text"], "123");
    EXPECT_TRUE(dialog_heard(id_number, EN_CHANGE, before));
}

TEST_F(DialogTest, EditTellsItsParentUpdateThenChangeForSetTextAndTyping) {
    open("controls");
    wait_log("probe-text"); // after WM_INITDIALOG, whose SetWindowTextW filled the limited edit
    // The codes are kept in log order, so comparing whole lists checks both the order of the
    // notifications and their number.
    auto codes_of = [this](int id, std::uint64_t after) {
        std::vector<int> codes;
        for (const auto& entry : events_named("probe-command", after)) {
            if (entry["id"] == id) {
                codes.push_back(entry["code"].get<int>());
            }
        }
        return codes;
    };
    // Counting from the start of the log takes in the dialog's setup. The limited edit has not
    // been clicked yet, so the single pair can come only from setting its text.
    EXPECT_EQ(codes_of(id_limited, 0), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    click_and_wait(id_number);
    std::uint64_t before = last_sequence();
    devsim_ok({"type", "1a2"}); // the letter is refused and tells nothing
    // Two digits are accepted, so there are two pairs; the number is taken after the click, which
    // keeps the notifications of the focus change out.
    EXPECT_EQ(codes_of(id_number, before),
              (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

TEST_F(DialogTest, TextLimitBindsTypingButNotSetText) {
    open("controls");
    Json read = wait_log("probe-text");
    EXPECT_EQ(read["text"], "1234"); // GetWindowTextW with room for four
    EXPECT_EQ(read["length"], 4);
    EXPECT_EQ(read["whole_length"], 9); // GetWindowTextLengthW
    EXPECT_EQ(read["limit"], 4);
    // Nine characters stand in an edit limited to four, because the limit is not applied to text
    // set by the program.
    EXPECT_EQ(control(id_limited)["text"], "123456789");
    EXPECT_EQ(control(id_limited)["limit"], 4);
    // The click gives the edit the focus, without which the typing would go elsewhere.
    click_and_wait(id_limited);
    std::uint64_t before = last_sequence();
    devsim_ok({"type", "x"});
    EXPECT_EQ(control(id_limited)["text"], "123456789");
    // The refused character must be reported as exceeding the limit and must not be announced as a
    // change.
    EXPECT_TRUE(dialog_heard(id_limited, EN_MAXTEXT, before));
    EXPECT_FALSE(dialog_heard(id_limited, EN_CHANGE, before));
}

TEST_F(DialogTest, BackKeyTakenOverReachesDialogAndFocusedEdit) {
    open("controls");
    auto bar = top_level_window("menu_worker");
    ASSERT_TRUE(bar);
    // The two flags are separate: one has the dialog told of the key, the other keeps the key from
    // its default action of closing the dialog.
    EXPECT_EQ((*bar)["menu_bar"]["back_key"], (Json{{"no_default", true}, {"notify", true}}));
    click_and_wait(id_number);
    devsim_ok({"type", "42"});
    std::uint64_t before = last_sequence();
    devsim_ok({"key", "back"});
    EXPECT_EQ(wait_log("probe-hotkey", "", before)["key"], 0x1B); // VK_TBACK in the high word
    // The key also works as a backspace in the focused edit, so "42" loses its last digit.
    EXPECT_EQ(control(id_number)["text"], "4");
    EXPECT_TRUE(top_level_with_text(controls_caption)); // no default: the dialog stays
}

TEST_F(DialogTest, MenuBarIsBuiltFromTheModuleResources) {
    open("controls");
    Json created = wait_log("probe-menu-bar");
    EXPECT_EQ(created["created"], true);
    EXPECT_EQ(created["found"], true);
    auto bar = top_level_window("menu_worker");
    ASSERT_TRUE(bar);
    EXPECT_EQ((*bar)["rect"], Json::array({0, 294, 240, 320}));
    // The bar is a separate top-level window, and this handle is what links its soft keys to the
    // dialog that receives their commands.
    EXPECT_EQ((*bar)["menu_bar"]["owner"], (*top_level_with_text(controls_caption))["hwnd"]);
    // The first key carries a plain command and the second opens a popup. The other tests here
    // depend on that difference: the left key ends the dialog, the right one opens the menu.
    Json expected =
        Json::array({{{"text", "Done"}, {"command", command_done}, {"has_popup", false}},
                     {{"text", "Menu"}, {"command", 311}, {"has_popup", true}}});
    EXPECT_EQ((*bar)["menu_bar"]["soft_keys"], expected);
}

TEST_F(DialogTest, SoftKeyWithPopupOpensItAndItsItemSendsTheCommand) {
    open("controls");
    std::uint64_t before = last_sequence();
    devsim_ok({"key", "right-soft"});
    Json popup = wait_log("probe-popup", "", before);
    // Soft keys are counted from zero, so 1 is the right-hand one.
    EXPECT_EQ(popup["index"], 1);
    EXPECT_EQ(popup["has_menu"], true);
    Json opened = wait_log("menu-opened", "", before);
    EXPECT_EQ(opened["owner"], (*top_level_with_text(controls_caption))["hwnd"]);
    // The grayed item is still listed, marked as not enabled, instead of being left out.
    Json items = Json::array({{{"id", 320}, {"text", "First"}, {"enabled", true}},
                              {{"id", command_second}, {"text", "Second"}, {"enabled", true}},
                              {{"id", 322}, {"text", "Grayed"}, {"enabled", false}}});
    EXPECT_EQ(opened["items"], items);
    // An open menu is clicked like a window, by its title and the item's id. The command must then
    // reach the dialog and be named in the entry for the menu's closing.
    devsim_ok({"click", "Menu", std::to_string(command_second)});
    wait_log("probe-command", "id=" + std::to_string(command_second), before);
    EXPECT_EQ(wait_log("menu-closed", "", before)["command"], command_second);
    EXPECT_FALSE(top_level_window("MenuPopup"));
}

TEST_F(DialogTest, MenuBarFailsWhenItsResourcesAreMissingOrMalformed) {
    int pid = open("no-menu-bar");
    EXPECT_EQ(wait_exit(pid), 0);
    auto answers = events_named("probe-menu-bar");
    // The exact count matters, since the loop below would pass on an empty list.
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
        EXPECT_EQ(answer["created"], false) << answer.dump();
        EXPECT_EQ(answer["found"], false) << answer.dump();
    }
}

TEST_F(DialogTest, MenuCallsAnswerAsDesktopWin32Does) {
    int pid = open("menu-calls");
    EXPECT_EQ(wait_exit(pid), 0);
    auto missing = events_named("probe-load-missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["null"], true);
    EXPECT_EQ(missing[0]["error"], 1814);
    auto calls = events_named("probe-menu-calls");
    ASSERT_EQ(calls.size(), 1u);
    // The calls that change an item answer with its earlier state: the first check reports
    // unchecked, the second reports checked. A missing item gives -1, and a menu can be destroyed
    // only once. The short text is "Second" cut to the three characters that were copied.
    Json expected = {{"popup", true},
                     {"no_popup", true},
                     {"short", "Sec"},
                     {"copied", 3},
                     {"length", 6},
                     {"got", true},
                     {"text", "Grayed"},
                     {"cch", 6},
                     {"state", MF_GRAYED},
                     {"id", 322},
                     {"check", MF_UNCHECKED},
                     {"check_again", MF_CHECKED},
                     {"check_missing", -1},
                     {"enable", MF_GRAYED},
                     {"enable_missing", -1},
                     {"destroyed", true},
                     {"destroyed_again", false}};
    // Fields are compared one at a time so that a failure names the one that differs; further
    // fields in the entry do not matter.
    for (const auto& [field, value] : expected.items()) {
        EXPECT_EQ(calls[0][field], value) << field;
    }
}

TEST_F(DialogTest, EachWayOfEndingGivesItsResult) {
    // The soft key's result is its command id itself, while the other ways end in the standard ids
    // for cancel (2) and ok (1).
    struct Ending {
        std::vector<std::string> action;
        int result;
    } endings[] = {
        {{"close", controls_caption}, 2}, // WM_CLOSE unhandled becomes IDCANCEL
        {{"tap", "230", "10"}, 1},        // the taskbar's "ok"
        {{"key", "left-soft"}, command_done},
        {{"key", "enter"}, 1}, // no push button has the focus: IDOK
    };
    for (const auto& ending : endings) {
        int pid = open("controls");
        // Taken anew for each probe, so that the ending logged in the round before cannot answer
        // the wait.
        std::uint64_t before = last_sequence();
        devsim_ok(ending.action);
        EXPECT_EQ(wait_log("dialog-ended", "", before)["result"], ending.result)
            << ending.action[0];
        // The result 310 does not fit in the eight bits of a host exit status, which would keep
        // only 54, so the value must come from the device.
        EXPECT_EQ(wait_exit(pid), ending.result) << ending.action[0];
        // The menu bar and the "ok" button are windows of their own and must go away with the
        // dialog they served.
        EXPECT_FALSE(top_level_window("menu_worker")) << ending.action[0];
        EXPECT_FALSE(top_level_window("TaskbarButton")) << ending.action[0];
    }
}

TEST_F(DialogTest, ScrollInfoRoundTripsThroughTheDevice) {
    // A position can reach at most max - page + 1: with 0 to 100 and a page of 10, 95 becomes 91.
    // The reversed range 10 to 5 collapses to 0 to 0, which leaves a page of 1 and position 0. A
    // page of 20 over 0 to 9 is cut to 10, so the position 4 becomes 0.
    struct Case {
        const char* change; // mask,min,max,page,pos
        int min, max, page, pos;
    } cases[] = {
        {"7,0,100,10,95", 0, 100, 10, 91}, {"7,10,5,3,3", 0, 0, 1, 0}, {"7,0,9,20,4", 0, 9, 10, 0}};
    // All cases travel in one command line, each ended by a semicolon, and the answers are matched
    // to them by position.
    std::string argument = "scroll ";
    for (const auto& entry : cases) {
        argument += std::string(entry.change) + ";";
    }
    int pid = run(dialog_probe_path, argument);
    EXPECT_EQ(wait_exit(pid), 0);
    auto answers = events_named("probe-scroll");
    // Checked before the loop, which uses each answer's index to look up its case.
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto& entry = cases[index];
        EXPECT_EQ(answers[index]["min"], entry.min) << entry.change;
        EXPECT_EQ(answers[index]["max"], entry.max) << entry.change;
        EXPECT_EQ(answers[index]["page"], entry.page) << entry.change;
        EXPECT_EQ(answers[index]["pos"], entry.pos) << entry.change;
        // The value given back must be the adjusted position too, not the one asked for.
        EXPECT_EQ(answers[index]["returned"], entry.pos) << entry.change;
    }
}

TEST_F(DialogTest, BadDialogCommandsAreRefusedWithAReason) {
    // Code 2 marks a malformed command, 1 a proper one that finds nothing to act on. No dialog is
    // opened in this test, and the last two cases depend on that.
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {{"key", "sideways"}, 2},
        {{"key"}, 2},
        {{"type", ""}, 2},
        {{"click", controls_caption, "first"}, 2},
        {{"click", controls_caption}, 2},
        {{"click", "No Such Window", "1"}, 1},
        {{"close", "No Such Window"}, 1},
        {{"type", "12"}, 1},       // nothing has the focus
        {{"key", "left-soft"}, 1}, // the foreground window has no menu bar
    };
    for (const auto& entry : cases) {
        auto result = devsim(entry.arguments);
        EXPECT_EQ(result.exit_code, entry.exit_code) << entry.arguments[0] << " " << result.err;
        EXPECT_FALSE(result.err.empty()) << entry.arguments[0];
    }
}

} // namespace
} // namespace tapdock::testing
