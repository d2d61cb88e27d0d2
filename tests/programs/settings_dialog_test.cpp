// The settings program on the device: its full-screen dialog, the settings file shown in the
// controls, the action groups following their check boxes, the typing rules of the rectangle's
// fields, the single instance (also for starts at once), the Back key, and the ways the dialog
// ends.
#include "package_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tapdock::testing {
namespace {

// Starts the settings program on the simulated device and judges it from outside: by window
// queries, log entries, exit codes and the bytes of the settings file. A test that depends on the
// file's contents writes or removes the file before the start, then reads the controls from a
// snapshot of the dialog. Where log entries matter, the last sequence number is noted before the
// action, so that older entries can neither satisfy nor spoil the check. Closing the dialog is
// part of the test too, as it has to end the process with exit code 0.
constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr const char* messaging_program = "\\Windows\\tmail.exe";

// The fields of settings lines 3 to 10, in line order.
constexpr int line_fields[] = {1024, 1025, 1001, 1002, 1030, 1034, 1031, 1035};

// An action group: its check box and the three controls that follow it.
struct ActionGroup {
    // Used in traces and failure messages, to tell which group a failed check belongs to.
    const char* name;
    int check_box;
    int members[3]; // path, parameters, browse button
};
constexpr ActionGroup hold_group = {"tap-and-hold", 1036, {1030, 1034, 1032}};
constexpr ActionGroup tap_group = {"tap", 1037, {1031, 1035, 1033}};

class SettingsProgram : public PackageTest {
  protected:
    // Waiting for the exit also keeps a loop's next start from meeting the instance of the round
    // before.
    void close_settings(int pid) const {
        devsim_ok({"close", "Tapdock"});
        EXPECT_EQ(wait_exit(pid), 0);
    }

    // Matches class and title together, as other windows may share one of them. Without a match
    // the test is marked failed but goes on, and the empty child list lets control() search the
    // result without a special case.
    Json settings_dialog() const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "Dialog" && window["text"] == "Tapdock") {
                return window;
            }
        }
        ADD_FAILURE() << "no settings dialog";
        return Json::object({{"children", Json::array()}});
    }
    // Searches a snapshot the caller already holds, so several checks can look at the same moment
    // without a query for each.
    static Json control(const Json& dialog, int id) {
        for (const auto& child : dialog["children"]) {
            if (child["id"] == id) {
                return child;
            }
        }
        ADD_FAILURE() << "no control " << id;
        // The null "enabled" equals neither true nor false, so a missing control can't pass a
        // check of its state. The failure recorded above counts in either case.
        return Json::object(
            {{"text", ""}, {"enabled", nullptr}, {"checked", nullptr}, {"rect", {0, 0, 0, 0}}});
    }
    // Queries the device anew on each call; use it after an action, when an earlier snapshot is
    // out of date.
    Json control(int id) const { return control(settings_dialog(), id); }
    // The place of the first top-level window of the class, counted from the front.
    std::size_t front_position(const std::string& class_name) const {
        Json windows = query("windows");
        for (std::size_t index = 0; index < windows.size(); ++index) {
            if (windows[index]["class"] == class_name) {
                return index;
            }
        }
        ADD_FAILURE() << "no window of class " << class_name;
        // One past the last valid index, so a missing window never counts as being in front of one
        // that exists.
        return windows.size();
    }
    // The state is compared with the number 1; a 0 and the null of a missing control both read as
    // not checked.
    bool checked(const Json& dialog, int id) const { return control(dialog, id)["checked"] == 1; }

    // A tap on the middle of a control; the group box around it lets the tap through.
    void tap_check_box(int id) const { devsim_ok({"click", "Tapdock", std::to_string(id)}); }
    void press_button(int id) const { devsim_ok({"click", "Tapdock", std::to_string(id)}); }
    // The click gives the field the focus, which is checked before typing because keys name no
    // field of their own. A failed check doesn't stop the typing, so the text comparison that
    // follows may fail as well.
    void type_into(int id, const std::string& text) const {
        devsim_ok({"click", "Tapdock", std::to_string(id)});
        EXPECT_EQ(control(id)["focused"], true) << "control " << id;
        devsim_ok({"type", text});
    }
    // Removing a file that doesn't exist is no error here, so a test may call this whatever the
    // package installed.
    void remove_settings_file() const { std::filesystem::remove(host_path(settings_file)); }
    // Binary mode keeps line ends as they are on the device. A file that can't be opened reads as
    // an empty string.
    std::string settings_file_contents() const {
        std::ifstream stream(host_path(settings_file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    }
    std::vector<int> launchers_started_after(std::uint64_t sequence) const {
        std::vector<int> pids;
        for (const auto& entry : log()) {
            // Strictly greater: the entry whose number the caller noted is itself left out.
            if (entry["seq"].get<std::uint64_t>() > sequence && entry["event"] == "process-start" &&
                entry["path"] == launcher_path) {
                pids.push_back(entry["pid"].get<int>());
            }
        }
        return pids;
    }
    // Expects the same state from each of the three members, but the check box enabled in either
    // case; otherwise a group that is off could not be switched on again.
    void expect_group_enabled(const Json& dialog, const ActionGroup& group, bool enabled) const {
        for (int member : group.members) {
            EXPECT_EQ(control(dialog, member)["enabled"], enabled)
                << group.name << " control " << member;
        }
        EXPECT_EQ(control(dialog, group.check_box)["enabled"], true)
            << "the check box stays usable";
    }
};

TEST_F(SettingsProgram, OpensFullScreenBetweenTaskbarAndSoftKeys) {
    int pid = open_settings();
    Json display = query("status")["display"];
    int width = display["width"].get<int>();
    int top = display["taskbar_height"].get<int>();
    int bottom = display["height"].get<int>() - display["menu_bar_height"].get<int>();
    Json dialog = settings_dialog();
    // The rectangle is left, top, right, bottom, so its last two values are edges and not a width
    // and height. The bottom edge is the display height less the menu bar.
    EXPECT_EQ(dialog["rect"], Json::array({0, top, width, bottom}));
    EXPECT_EQ(width, 240);
    EXPECT_EQ(bottom - top, 268) << "the client area of the default display";
    EXPECT_EQ(dialog["pid"], pid);

    // The soft keys, left to right, under the dialog.
    std::vector<Json> keys;
    // The soft keys are children of a top-level window, not necessarily of the dialog, so the
    // children of each window are searched and sorted out by process.
    for (const auto& window : query("windows")) {
        for (const auto& child : window["children"]) {
            if (child["class"] == "SoftKey" && child["pid"] == pid) {
                keys.push_back(child);
            }
        }
    }
    // Sorted by left edge, so that the checks by index don't depend on the order in which the
    // query lists the windows.
    std::sort(keys.begin(), keys.end(), [](const Json& left, const Json& right) {
        return left["rect"][0] < right["rect"][0];
    });
    // Fatal, because the next lines index the first two keys.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]["text"], "Exit");
    EXPECT_EQ(keys[1]["text"], "Menu");
    // Together the two edges say that the keys start exactly where the dialog ends and reach the
    // bottom of the display.
    for (const auto& key : keys) {
        EXPECT_EQ(key["rect"][1], bottom) << key["text"];
        EXPECT_EQ(key["rect"][3], display["height"]) << key["text"];
    }
    EXPECT_EQ(process(pid)["state"], "running");
}

TEST_F(SettingsProgram, ShowsTheSettingsFileInTheControls) {
    const std::string tmail_parameters = R"(-service "SMS" -to "" -body "")";
    const struct {
        const char* name;
        // No value means that the file is removed, which is a different case from a file that is
        // there but short or empty.
        std::optional<std::string> file;
        bool hold_checked, tap_checked;
        // Compared by position with line_fields, so each row needs eight texts, empty ones
        // included. In the eleven-line row the last field expects "eleventh": the extra line
        // replaces "tenth" and loses its two trailing blanks. In the row on trimming, " 7 "
        // becomes " 7", while the tab that ends "-p\t" stays.
        std::vector<std::string> fields; // lines 3 to 10
    } cases[] = {
        {"no file", std::nullopt, false, false, {"", "", "", "", "", "", "", ""}},
        {"nine-line default for QVGA",
         "1\n0\n0\n0\n54\n25\n\\windows\\tmail.exe\n" + tmail_parameters + "\n\n",
         true,
         false,
         {"0", "0", "54", "25", "\\windows\\tmail.exe", tmail_parameters, "", ""}},
        {"nine-line default for VGA",
         "1\n0\n0\n0\n108\n51\n\\windows\\tmail.exe\n" + tmail_parameters + "\n\n",
         true,
         false,
         {"0", "0", "108", "51", "\\windows\\tmail.exe", tmail_parameters, "", ""}},
        {"eleven lines: the last one stands",
         "0\n1\n1\n2\n3\n4\n\\a.exe\n-a\n\\b.exe\ntenth\neleventh  \n",
         false,
         true,
         {"1", "2", "3", "4", "\\a.exe", "-a", "\\b.exe", "eleventh"}},
        {"line ends trimmed, leading and inner blanks and tabs kept",
         "1\r\n1\r\n 7 \r\n8\r\n9\r\n10\r\n  \\My Documents\\x.exe \r\n-p\t\r\n\r\n \r\n",
         true,
         true,
         {" 7", "8", "9", "10", "  \\My Documents\\x.exe", "-p\t", "", ""}},
        {"numbers shown whole, beyond the typing limit or with letters",
         "0\n0\n1234\n5x\nwide\n-5\n\n\n\n\n",
         false,
         false,
         {"1234", "5x", "wide", "-5", "", "", "", ""}},
        {"a short file leaves the rest empty",
         "1\n",
         true,
         false,
         {"", "", "", "", "", "", "", ""}},
        {"a blank seventh line empties the path",
         "1\n1\n1\n1\n1\n1\n\n-q\n\\t.exe\n-t\n",
         true,
         true,
         {"1", "1", "1", "1", "", "-q", "\\t.exe", "-t"}},
    };
    // Each case gets a process of its own, started after the file is in place and gone before the
    // next file is written.
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        if (expected.file) {
            write_device_file(settings_file, *expected.file);
        } else {
            remove_settings_file();
        }
        int pid = open_settings();
        Json dialog = settings_dialog();
        EXPECT_EQ(checked(dialog, 1036), expected.hold_checked);
        EXPECT_EQ(checked(dialog, 1037), expected.tap_checked);
        for (std::size_t index = 0; index < std::size(line_fields); ++index) {
            EXPECT_EQ(control(dialog, line_fields[index])["text"], expected.fields[index])
                << "line " << index + 3;
        }
        // The groups must follow the flags from the start, without a tap on either box.
        expect_group_enabled(dialog, hold_group, expected.hold_checked);
        expect_group_enabled(dialog, tap_group, expected.tap_checked);
        close_settings(pid);
    }
}

TEST_F(SettingsProgram, FlagLineIsOnOnlyWhenItsFirstCharacterIsOne) {
    // Nothing is trimmed in front of the flag: " 1" and "\t1" are off although a 1 follows, and
    // "01" is off because its first character is 0. What comes after a leading 1 doesn't matter,
    // so "10" and "1abc" are on.
    const struct {
        const char* line;
        bool on;
    } cases[] = {{"1", true},  {"1 ", true},  {"10", true}, {"1abc", true}, {" 1", false},
                 {"0", false}, {"01", false}, {"", false},  {"x", false},   {"\t1", false}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(std::string("flag line \"") + expected.line + "\"");
        write_device_file(settings_file, std::string(expected.line) + "\n" + expected.line + "\n");
        int pid = open_settings();
        Json dialog = settings_dialog();
        EXPECT_EQ(checked(dialog, 1036), expected.on);
        EXPECT_EQ(checked(dialog, 1037), expected.on);
        close_settings(pid);
    }
}

// Both flags start as 0, so the first tap on a box switches its group on and the second switches
// it off.
TEST_F(SettingsProgram, CheckBoxSwitchesItsGroupAtOnceAndFieldsKeepTheirText) {
    write_device_file(settings_file, "0\n0\n1\n2\n3\n4\n\\hold.exe\n-h\n\\tap.exe\n-t\n");
    int pid = open_settings();
    const std::vector<std::string> texts = {"1",          "2",  "3",         "4",
                                            "\\hold.exe", "-h", "\\tap.exe", "-t"};
    for (const ActionGroup* group : {&tap_group, &hold_group}) {
        SCOPED_TRACE(group->name);
        // The other group is off throughout: either it hasn't been tapped yet, or its own round
        // ended with the tap that switched it off.
        const ActionGroup& other = group == &tap_group ? hold_group : tap_group;
        for (bool on : {true, false}) {
            tap_check_box(group->check_box);
            Json dialog = settings_dialog();
            EXPECT_EQ(checked(dialog, group->check_box), on);
            expect_group_enabled(dialog, *group, on);
            expect_group_enabled(dialog, other, false);
            // The texts are compared in both states, as a disabled field must keep its text for
            // when the group is switched on again.
            for (std::size_t index = 0; index < std::size(line_fields); ++index) {
                EXPECT_EQ(control(dialog, line_fields[index])["text"], texts[index])
                    << "line " << index + 3;
            }
        }
    }
    close_settings(pid);
}

TEST_F(SettingsProgram, RectangleFieldsTakeDigitsOnlyUpToTheirLimit) {
    // With no file the fields start empty, so what they show afterwards comes from the typing
    // alone.
    remove_settings_file();
    int pid = open_settings();
    // Letters and signs are dropped and don't use up the limit: "1a2b34" gives the digits 1, 2, 3,
    // 4, and the three-digit field keeps "123". The other limits are two digits for 1025, three
    // for 1001 and two for 1002, where "-12345" loses its sign and ends as "12".
    const struct {
        int field;
        const char* typed;
        const char* shown;
    } cases[] = {{1024, "1a2b34", "123"},
                 {1025, "987", "98"},
                 {1001, "x5y6z7w8", "567"},
                 {1002, "-12345", "12"}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.field);
        type_into(expected.field, expected.typed);
        EXPECT_EQ(control(expected.field)["text"], expected.shown);
    }
    close_settings(pid);
}

TEST_F(SettingsProgram, SecondStartBringsTheOpenDialogToTheFrontAndChangesNothing) {
    const std::string contents = "1\n0\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service \"SMS\"\n\n";
    write_device_file(settings_file, contents);
    // Noted besides the contents, because a save of identical text would leave the bytes equal but
    // could move the time.
    auto written = std::filesystem::last_write_time(host_path(settings_file));
    int launcher = run_launcher();
    int first = open_settings();

    std::uint64_t before = last_sequence();
    int messaging = run(messaging_program, "-service \"SMS\"");
    wait_log("window-shown", "class=Messaging", before);
    // Fatal, because if the dialog were in front already, the check after the second start would
    // pass without that start doing anything.
    ASSERT_LT(front_position("Messaging"), front_position("Dialog"))
        << "another program is in front";

    // Noted again, so that the launcher run by the test itself is not counted as started by the
    // second instance.
    before = last_sequence();
    int second = run(settings_program);
    EXPECT_EQ(wait_exit(second), 0);
    EXPECT_LT(front_position("Dialog"), front_position("Messaging"))
        << "the open dialog is in front again";
    // The dialog in front must belong to the first process; a new dialog from the second one would
    // have passed the check of the order.
    EXPECT_EQ(settings_dialog()["pid"], first);
    int dialogs = 0;
    for (const auto& window : query("windows")) {
        // The comparison adds 1 for a match and 0 otherwise.
        dialogs += window["class"] == "Dialog";
    }
    EXPECT_EQ(dialogs, 1);

    EXPECT_EQ(settings_file_contents(), contents);
    EXPECT_EQ(std::filesystem::last_write_time(host_path(settings_file)), written);
    EXPECT_EQ(process(launcher)["state"], "running");
    // The launcher is still running, so its event has to exist and can be dereferenced. A signal
    // on it ends the launcher, so it must have stayed unset.
    EXPECT_EQ((*named_event("Tapdock"))["signaled"], false);
    EXPECT_TRUE(launchers_started_after(before).empty());
    EXPECT_EQ(process(first)["state"], "running");
    EXPECT_EQ(process(messaging)["state"], "running");
    close_settings(first);
}

// Starts at the same moment, before any dialog shows: still one dialog, and every other start
// has ended with 0.
TEST_F(SettingsProgram, StartsAtOnceShowOneDialog) {
    std::uint64_t before = last_sequence();
    int starter = run(probe_path, "start-together TapdockSettings.exe");
    EXPECT_EQ(wait_exit(starter), 0);
    wait_log("window-shown", "class=Dialog", before);
    int shown = settings_dialog()["pid"].get<int>();
    std::vector<int> others;
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() > before && entry["event"] == "process-start" &&
            entry["parent"] == starter && entry["pid"] != shown) {
            others.push_back(entry["pid"].get<int>());
        }
    }
    EXPECT_EQ(others.size(), 2u);
    // Waits for each process by itself, since the dialog can be showing before the other starts
    // have finished.
    for (int pid : others) {
        EXPECT_EQ(wait_exit(pid), 0) << "start " << pid;
    }
    int dialogs = 0;
    for (const auto& window : query("windows")) {
        dialogs += window["class"] == "Dialog";
    }
    EXPECT_EQ(dialogs, 1);
    close_settings(shown);
}

TEST_F(SettingsProgram, ActivationPutsTheFocusOnThePathOfTheLastBrowse) {
    // Both flags are 1, because the browse buttons are disabled while their group is off.
    write_device_file(settings_file, "1\n1\n\n\n\n\n\\hold.exe\n\n\\tap.exe\n\n");
    int pid = open_settings();
    // Two rounds with different groups show that the latest browse decides: after 1033 the focus
    // goes to 1031, and after 1032 to 1030.
    for (const auto& [browse, path] : {std::pair{1033, 1031}, std::pair{1032, 1030}}) {
        SCOPED_TRACE(browse);
        press_button(browse);
        // The browse opens the file chooser; its "Back" closes it without a pick, and the
        // focus, back on the path field once the chooser has gone, is moved to the X field.
        wait_window("Choose file");
        // Noted before the key is pressed, so the wait can't miss a chooser that closes quickly.
        std::uint64_t closing = last_sequence();
        devsim_ok({"key", "left-soft"});
        wait_log("window-closed", "text=ok", closing);
        // This click moves the focus away from the path field. Without it, the focus found there
        // at the end could simply have stayed since the chooser closed.
        press_button(1024);
        // Another program in front, then the dialog brought back by a second start.
        std::uint64_t before = last_sequence();
        int messaging = run(messaging_program, "-service \"SMS\"");
        wait_log("window-shown", "class=Messaging", before);
        EXPECT_EQ(control(path)["focused"], false);
        // The second start ends by itself with 0; its work is to activate the dialog that is
        // already open.
        EXPECT_EQ(wait_exit(run(settings_program)), 0);
        EXPECT_EQ(control(path)["focused"], true) << "path field " << path;
        EXPECT_EQ(process(messaging)["state"], "running");
    }
    close_settings(pid);
}

TEST_F(SettingsProgram, BackKeyGoesToTheFocusedFieldAndNeverCloses) {
    remove_settings_file();
    int pid = open_settings();
    // Leaves the focus in the field, which the Back key needs: each press then takes one digit,
    // from "123" to "12" to "1".
    type_into(1024, "123");
    devsim_ok({"key", "back"});
    EXPECT_EQ(control(1024)["text"], "12") << "the field took the Back key";
    devsim_ok({"key", "back"});
    EXPECT_EQ(control(1024)["text"], "1");
    EXPECT_EQ(process(pid)["state"], "running");
    EXPECT_EQ(settings_dialog()["pid"], pid);
    close_settings(pid);
}

TEST_F(SettingsProgram, OkAndCancelCommandsLeaveTheDialogOpen) {
    int pid = open_settings();
    // Kept as decimal text for the command line and turned back into a number below. The same
    // handle afterwards shows that the dialog was not closed and replaced by another.
    std::string dialog = std::to_string(settings_dialog()["hwnd"].get<std::uint64_t>());
    for (const char* command : {"1", "2"}) {
        SCOPED_TRACE(command);
        devsim_ok({"send", dialog, "0x111", command, "0"});
        EXPECT_EQ(process(pid)["state"], "running");
        EXPECT_EQ(settings_dialog()["hwnd"].get<std::uint64_t>(), std::stoull(dialog));
    }
    close_settings(pid);
}

TEST_F(SettingsProgram, ClosingEndsWithZeroAndLeavesARunningLauncherRunning) {
    write_device_file(settings_file, "1\n0\n0\n0\n54\n25\n\n\n\n");
    // Read back from the device instead of repeating the text, so the later comparison is with the
    // bytes really stored.
    const std::string contents = settings_file_contents();
    int launcher = run_launcher();
    int pid = open_settings();
    std::uint64_t before = last_sequence();
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_FALSE(top_level_window("Dialog"));
    EXPECT_EQ(process(launcher)["state"], "running");
    EXPECT_EQ((*named_event("Tapdock"))["signaled"], false);
    EXPECT_TRUE(launchers_started_after(before).empty());
    EXPECT_EQ(settings_file_contents(), contents);
}

TEST_F(SettingsProgram, FailedInitialisationEndsWithMinusOneAndTouchesNothing) {
    write_device_file(settings_file, "1\n0\n0\n0\n54\n25\n\n\n\n");
    const std::string contents = settings_file_contents();
    int launcher = run_launcher();
    // Set after the launcher has started and just before the settings program, which is the
    // process meant to meet the fault.
    devsim_ok({"fault", "menu-bar"});
    std::uint64_t before = last_sequence();
    int pid = run(settings_program);
    EXPECT_EQ(wait_exit(pid), -1);
    // Ties the fault to this process; without it, an exit code of -1 could have come from some
    // other failure.
    EXPECT_FALSE(wait_log("fault", "pid=" + std::to_string(pid), before).is_null());
    // The process has ended by now, so the log holds whatever window it may have shown.
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() > before) {
            EXPECT_NE(entry["event"], "window-shown") << "the dialog never showed";
        }
    }
    EXPECT_EQ(process(launcher)["state"], "running");
    EXPECT_EQ((*named_event("Tapdock"))["signaled"], false);
    EXPECT_TRUE(launchers_started_after(before).empty());
    EXPECT_EQ(settings_file_contents(), contents);
}

TEST_F(SettingsProgram, ClosingWithoutALauncherStartsNone) {
    int pid = open_settings();
    std::uint64_t before = last_sequence();
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_TRUE(launchers_started_after(before).empty());
    // With no launcher running there is no event at all, and closing the dialog must not leave one
    // behind.
    EXPECT_FALSE(named_event("Tapdock"));
}

} // namespace
} // namespace tapdock::testing
