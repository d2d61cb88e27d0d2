// The device's shell and what a user knows of a device: the Start menu's programs from their
// shortcut files, a new device's Messaging among them, reachable on every screen; the StartUp
// folder's programs at each start; the soft reset; files a running program comes from kept whole;
// the display profile a device keeps.
#include "device_fixture.h"
#include "raw_connection.h"

#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace {

using namespace tapdock::testing;
namespace fs = std::filesystem;

// The texts of the menu's first and last rows when there is more to page to in that direction. The
// forty-program test finds the paging rows by comparing against them, so they must match what the
// shell draws exactly.
constexpr const char* up_arrow = "\u25B2";
constexpr const char* down_arrow = "\u25BC";

// Builds a shortcut file's content: a count, "#", then the command line. The count covers the
// quotes and the parameters but not itself, so it is taken once the line is complete: target
// \a.exe gives 8#"\a.exe" and with parameters -n 1 it gives 13#"\a.exe" -n 1.
std::string shortcut_line(const std::string& target, const std::string& parameters = "") {
    std::string line = "\"" + target + "\"" + (parameters.empty() ? "" : " " + parameters);
    return std::to_string(line.size()) + "#" + line;
}

// Shared steps for the shell's tests. A Json menu is a snapshot, so each step that changes the
// menu returns a fresh one. The log's last sequence number is read before an action, so that a
// later wait or search leaves out entries from earlier ones.
class Shell : public DeviceTest {
  protected:
    // The name comes without ".lnk", which is added here; the menu shows it without the ending
    // too.
    void write_shortcut(const std::string& folder, const std::string& name,
                        const std::string& target, const std::string& parameters = "") const {
        write_device_file(folder + "\\" + name + ".lnk", shortcut_line(target, parameters));
    }

    // Gives a null Json when no menu is open, so a caller that goes on to read rows needs the menu
    // to be showing.
    Json start_menu() const { return top_level_window("StartMenu").value_or(Json()); }

    // Taps the Start button and gives the menu once it shows.
    Json open_start_menu() const {
        std::uint64_t before = last_sequence();
        devsim_ok({"tap", "10", "10"});
        wait_log("start-menu-shown", "", before);
        return start_menu();
    }

    // The menu's rows, top to bottom: their texts.
    static std::vector<std::string> row_texts(const Json& menu) {
        std::vector<std::string> texts;
        for (const auto& row : menu["children"]) {
            texts.push_back(row["text"]);
        }
        return texts;
    }

    // Taps the middle of a row of the menu.
    void tap_row(const Json& row) const {
        // The rectangle is left, top, right, bottom in the same coordinates a tap takes: 0, 26,
        // 101, 48 is tapped at 50, 37.
        const Json& rect = row["rect"];
        int x = (rect[0].get<int>() + rect[2].get<int>()) / 2;
        int y = (rect[1].get<int>() + rect[3].get<int>()) / 2;
        devsim_ok({"tap", std::to_string(x), std::to_string(y)});
    }

    // Looks only at the rows of the given snapshot, so a program on another page gives nullopt.
    // The match is exact, and the row is a copy that outlives the menu it came from.
    std::optional<Json> row_with(const Json& menu, const std::string& text) const {
        for (const auto& row : menu["children"]) {
            if (row["text"] == text) {
                return row;
            }
        }
        return std::nullopt;
    }

    // Taps the row with the text and gives the menu as it shows next.
    Json tap_row_with(const Json& menu, const std::string& text) const {
        auto row = row_with(menu, text);
        EXPECT_TRUE(row.has_value()) << text;
        // The failure is recorded above; handing back the old menu lets the calling test go on
        // without waiting for a menu that no tap has asked for.
        if (!row) {
            return menu;
        }
        // Only for rows that keep the menu open, such as the arrows: the wait is for the menu to
        // show again, whereas a program's row closes it.
        std::uint64_t before = last_sequence();
        tap_row(*row);
        wait_log("start-menu-shown", "", before);
        return start_menu();
    }

    // A program's writing, moving and deleting of the file each end with this last error.
    void expect_file_operations_end_with(const std::string& file, int error) const {
        // The probe exits with 0 even when the operations are refused; their results are in its
        // log entry. With an expected error of 0 the delete succeeds as well, so the file is gone
        // afterwards.
        std::uint64_t before = last_sequence();
        EXPECT_EQ(wait_exit(run(probe_path, "file-ops " + file)), 0);
        Json done = wait_log("probe-file-ops", "", before);
        for (const char* operation : {"write", "open", "move", "delete"}) {
            EXPECT_EQ(done[operation], error) << file << " " << operation;
        }
    }

    // Reads the log as it stands and does not wait. Before counting entries or expecting none, a
    // test first waits for something that comes later than they would.
    std::vector<Json> events_after(std::uint64_t after, const std::string& event) const {
        std::vector<Json> found;
        for (const auto& entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > after && entry["event"] == event) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

// A new device's Start menu holds the device's own Messaging, a shortcut like any other: framed
// over what is beneath it, it starts the messaging program, and once removed it stays removed
// until the device is erased.
TEST_F(Shell, AFreshDevicesStartMenuHoldsMessagingAsAShortcutFile) {
    Json menu = open_start_menu();
    EXPECT_EQ(row_texts(menu), (std::vector<std::string>{"Messaging"}));
    EXPECT_NE(menu["style"].get<std::uint32_t>() & 0x00800000u, 0u) << "WS_BORDER";
    std::uint64_t before = last_sequence();
    tap_row(*row_with(menu, "Messaging"));
    Json started = wait_log("process-start", "path=\\Windows\\tmail.exe", before);
    EXPECT_EQ(started["parent"], shell_pid());

    std::error_code error;
    fs::remove(host_path("\\Windows\\Start Menu\\Programs\\Messaging.lnk"), error);
    devsim_ok({"stop"});
    devsim_ok({"start"});
    EXPECT_EQ(row_texts(open_start_menu()), std::vector<std::string>{""})
        << "an empty menu's one row";
    devsim_ok({"stop"});
    devsim_ok({"erase"});
    devsim_ok({"start"});
    EXPECT_EQ(row_texts(open_start_menu()), (std::vector<std::string>{"Messaging"}));
}

TEST_F(Shell, TheStartMenuListsBothFoldersShortcutsByNameAndATapStartsOne) {
    write_shortcut("\\Windows\\Start Menu\\Programs", "inbox", "\\Windows\\tmail.exe",
                   "-service \"SMS\"");
    write_shortcut("\\Windows\\Start Menu", "Calendar", "\\Windows\\tmail.exe", "-calendar");
    write_shortcut("\\Windows\\Start Menu\\Programs", "Notes 2", "\\Windows\\tmail.exe");
    // A UTF-16 shortcut with its mark, a file that is no shortcut and a damaged shortcut.
    std::string wide = "\xFF\xFE";
    for (char character : shortcut_line("\\Windows\\tmail.exe", "-wide")) {
        wide += character;
        wide += '\0';
    }
    write_device_file("\\Windows\\Start Menu\\Programs\\Wide.lnk", wide);
    write_device_file("\\Windows\\Start Menu\\Programs\\readme.txt", "not a shortcut");
    write_device_file("\\Windows\\Start Menu\\Programs\\Broken.lnk", "no count here");

    Json menu = open_start_menu();
    EXPECT_EQ(row_texts(menu),
              (std::vector<std::string>{"Calendar", "inbox", "Messaging", "Notes 2", "Wide"}))
        << "the device's own Messaging among them, sorted with them as names compare";
    for (const char* name : {"Calendar", "Wide"}) {
        if (!top_level_window("StartMenu")) {
            menu = open_start_menu();
        }
        std::uint64_t before = last_sequence();
        tap_row(*row_with(menu, name));
        Json started = wait_log("process-start", "path=\\Windows\\tmail.exe", before);
        EXPECT_EQ(started["cmdline"], std::string(name) == "Calendar" ? "-calendar" : "-wide");
        EXPECT_EQ(started["parent"], shell_pid());
        EXPECT_FALSE(top_level_window("StartMenu")) << "the menu closes when a program starts";
    }
    open_start_menu();
    std::uint64_t before = last_sequence();
    devsim_ok({"tap", "235", "315"});
    wait_log("window-closed", "class=StartMenu", before);
    EXPECT_FALSE(top_level_window("StartMenu")) << "a tap outside closes the menu";
    EXPECT_TRUE(events_after(before, "process-start").empty());
}

// Forty programs on each screen: the menu stays on the screen, pages through them with its
// arrows, and every one of them can be tapped.
class StartMenuScreens : public Shell,
                         public ::testing::WithParamInterface<std::vector<std::string>> {
  protected:
    // The parameter is the list of display options the device is started with.
    std::vector<std::string> start_options() const override { return GetParam(); }
};

TEST_P(StartMenuScreens, EveryOneOfFortyProgramsIsReachable) {
    std::vector<std::string> names{"Messaging"}; // the device's own, first by name
    for (int number = 1; number <= 40; ++number) {
        std::string name =
            std::string("Program ") + (number < 10 ? "0" : "") + std::to_string(number);
        names.push_back(name);
        write_shortcut(number % 2 == 0 ? "\\Windows\\Start Menu\\Programs"
                                       : "\\Windows\\Start Menu",
                       name, "\\Windows\\tmail.exe", "-n " + std::to_string(number));
    }
    Json display = query("status")["display"];
    int width = display["width"];
    int height = display["height"];

    Json menu = open_start_menu();
    std::vector<std::string> seen;
    for (int page = 0; page < 40; ++page) {
        const Json& rect = menu["rect"];
        EXPECT_GE(rect[1].get<int>(), display["taskbar_height"].get<int>());
        EXPECT_LE(rect[2].get<int>(), width);
        EXPECT_LE(rect[3].get<int>(), height) << "the menu fits the screen";
        auto texts = row_texts(menu);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts.front(), page == 0 ? "" : up_arrow);
        for (std::size_t row = 1; row + 1 < texts.size(); ++row) {
            if (seen.empty() || texts[row] > seen.back()) {
                seen.push_back(texts[row]);
            }
        }
        if (texts.back() != down_arrow) {
            break;
        }
        menu = tap_row_with(menu, down_arrow);
    }
    EXPECT_EQ(seen, names) << "every program shows, in order";

    // The last page's last program starts; back up at the top the first one does.
    std::uint64_t before = last_sequence();
    tap_row(*row_with(menu, "Program 40"));
    EXPECT_EQ(wait_log("process-start", "path=\\Windows\\tmail.exe", before)["cmdline"], "-n 40");
    menu = open_start_menu();
    EXPECT_EQ(row_texts(menu)[1], "Messaging") << "the menu opens at its top";
    menu = tap_row_with(menu, down_arrow);
    menu = tap_row_with(menu, up_arrow);
    EXPECT_EQ(row_texts(menu)[1], "Messaging");
    before = last_sequence();
    tap_row(*row_with(menu, "Program 01"));
    EXPECT_EQ(wait_log("process-start", "path=\\Windows\\tmail.exe", before)["cmdline"], "-n 1");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, StartMenuScreens,
    ::testing::Values(std::vector<std::string>{"--display", "qvga"},
                      std::vector<std::string>{"--display", "vga"},
                      std::vector<std::string>{"--display", "qvga", "--landscape"},
                      std::vector<std::string>{"--display", "vga", "--landscape"}),
    [](const auto& info) {
        // The second option is the display's name and a third one means landscape, giving names
        // such as qvgaPortrait and vgaLandscape. The test framework needs them unique and free of
        // punctuation.
        return info.param[1] + (info.param.size() > 2 ? std::string("Landscape") : "Portrait");
    });

TEST_F(Shell, TheRebootEndsEveryProgramAtOnceKeepsTheFilesAndRunsStartUpOnceInNameOrder) {
    install_package();
    // Both process ids are taken before the reboot, since afterwards the shell's id is the new
    // shell's.
    int old_shell = shell_pid();
    // Nothing signals this event, so the program is still waiting when the reboot comes.
    int waiting = run(probe_path, "wait-event NeverSet 1 60000");
    // Written in the reverse of name order, so that running them in the order of creation would
    // not pass.
    write_shortcut("\\Windows\\StartUp", "2 second", probe_path, "wait-event Second 1 60000");
    write_shortcut("\\Windows\\StartUp", "1 first", probe_path, "wait-event First 1 60000");
    write_device_file("\\My Documents\\kept.txt", "kept");

    std::uint64_t before = last_sequence();
    devsim_ok({"reboot"});
    for (int pid : {old_shell, waiting}) {
        Json end = wait_log("process-end", "pid=" + std::to_string(pid), before);
        // Signal 9 is SIGKILL, which a process can neither catch nor delay.
        EXPECT_EQ(end["signal"], 9) << "ended as on a power cycle";
    }
    EXPECT_TRUE(events_after(before, "taskbar-destroyed").empty())
        << "no message reaches a program";
    int new_shell = shell_pid();
    EXPECT_NE(new_shell, old_shell);
    // "2 second" is the last to start, so once it is logged the first one's entry is there to be
    // collected too.
    wait_log("process-start", "cmdline=wait-event Second 1 60000", before);
    std::vector<std::string> started;
    for (const auto& start : events_after(before, "process-start")) {
        // Keeps only what the new shell itself started. The exact comparison below then checks
        // both the order and that each ran once.
        if (start["parent"] == new_shell) {
            started.push_back(start["cmdline"]);
        }
    }
    EXPECT_EQ(started,
              (std::vector<std::string>{"wait-event First 1 60000", "wait-event Second 1 60000"}));
    EXPECT_TRUE(fs::exists(host_path("\\My Documents\\kept.txt")));
    EXPECT_TRUE(fs::exists(host_path(probe_path)));
}

// A reset whose requester is gone before it is over is carried out all the same: once every
// program has ended the device starts its shell again, which shows a taskbar.
TEST_F(Shell, ARebootWhoseRequesterLeavesAtOnceStillStartsTheShell) {
    int old_shell = shell_pid();
    std::uint64_t before = last_sequence();
    {
        RawConnection requester(root_);
        ASSERT_TRUE(requester.greet());
        ASSERT_TRUE(requester.send(device::protocol::RebootRequest{}));
    }
    wait_log("process-end", "pid=" + std::to_string(old_shell), before);
    Json reboot = wait_log("reboot", "", before);
    ASSERT_TRUE(reboot.is_object()) << "no shell after the reset";
    EXPECT_NE(reboot["shell"], old_shell);
    EXPECT_EQ(shell_pid(), reboot["shell"]);
    wait_window("HHTaskBar");
}

// "0 shell" sorts before "1 probe", so a second shell is started while the first one still has the
// probe to start. If the second shell ran the folder as well, the counts at the end would be
// higher.
TEST_F(Shell, AShellStartedFromStartUpDoesNotRunStartUpAgain) {
    install_package();
    write_shortcut("\\Windows\\StartUp", "0 shell", "\\Windows\\shell32.exe");
    write_shortcut("\\Windows\\StartUp", "1 probe", probe_path, "wait-event Never 1 60000");
    std::uint64_t before = last_sequence();
    devsim_ok({"reboot"});
    int first_shell = shell_pid();
    Json second = wait_log("process-start", "parent=" + std::to_string(first_shell), before);
    // Asserted, as the steps below read the second shell's path and process id from this entry.
    ASSERT_TRUE(second.is_object());
    ASSERT_EQ(second["path"], "\\Windows\\shell32.exe");
    Json shown =
        wait_log("window-shown", "pid=" + std::to_string(second["pid"].get<int>()), before);
    // The second shell answers from its message loop, which it enters after any StartUp run.
    devsim_ok({"send", std::to_string(shown["hwnd"].get<std::uint64_t>()), "0x8123", "0", "0"});
    // The first shell's own probe may still be on its way; counting before it is logged could give
    // 0.
    wait_log("process-start", "cmdline=wait-event Never 1 60000", before);
    int probes = 0;
    int shells = 0;
    for (const auto& start : events_after(before, "process-start")) {
        probes += start["path"] == probe_path ? 1 : 0;
        shells += start["path"] == "\\Windows\\shell32.exe" ? 1 : 0;
    }
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(shells, 2) << "the device's shell and the one its StartUp started";
}

// A program's file and a loaded library's file are kept whole while they are in use, and free
// again once they are not.
TEST_F(Shell, AFileInUseCannotBeWrittenMovedDeletedOrPushedOnto) {
    install_package();
    struct Case {
        const char* file;
        fs::path source;
        std::string holder_command; // run from probe.exe, or the held file itself
        const char* event;
        const char* held_event; // logged once the file is in use
    } cases[] = {
        {"\\Temp\\held.exe", test_programs_folder() / "probe.exe", "", "HeldGo", nullptr},
        {"\\Temp\\held.dll", test_programs_folder() / "probe_library.dll",
         "hold-library LibraryGo \\Temp\\held.dll", "LibraryGo", "probe-library-loaded"},
    };
    for (const auto& entry : cases) {
        devsim_ok({"push", entry.source.string(), entry.file});
        std::uint64_t before = last_sequence();
        // An empty command means the pushed file is itself the program to run; otherwise probe.exe
        // runs and loads the pushed library.
        int holder = entry.holder_command.empty()
                         ? run(entry.file, std::string("wait-event ") + entry.event + " 1 60000")
                         : run(probe_path, entry.holder_command);
        // The file operations must not begin before the file is in use. The library's loading is
        // logged; the program is known to run by the event object it waits on.
        if (entry.held_event != nullptr) {
            wait_log(entry.held_event, "", before);
        } else {
            wait_object(entry.event);
        }
        // 32 is the Win32 error ERROR_SHARING_VIOLATION.
        expect_file_operations_end_with(entry.file, 32);
        EXPECT_TRUE(fs::exists(host_path(entry.file))) << entry.file;
        auto pushed = devsim({"push", (test_programs_folder() / "probe.exe").string(), entry.file});
        EXPECT_EQ(pushed.exit_code, 1) << entry.file;
        EXPECT_NE(pushed.err.find("in use"), std::string::npos) << pushed.err;
        EXPECT_EQ(fs::file_size(host_path(entry.file)), fs::file_size(entry.source))
            << "the push changed nothing";

        // Signalling the event lets the holder finish. Its exit is waited for before the
        // operations are tried again, because the file is in use until then. This time they
        // succeed, ending with the delete, which is why the file must be missing.
        devsim_ok({"signal", entry.event});
        EXPECT_EQ(wait_exit(holder), 0);
        expect_file_operations_end_with(entry.file, 0);
        EXPECT_FALSE(fs::exists(host_path(entry.file))) << entry.file;
    }
}

// A script program (#!) is in use while it runs, though the host runs its interpreter in its
// place: a push onto it is refused and changes nothing, and once it has ended the push goes in.
TEST_F(Shell, ARunningScriptProgramIsInUse) {
    const std::string script = "\\Temp\\held-script.exe";
    // The script ends once a line comes through the pipe.
    fs::path go = folder_->path() / "script-go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    std::string text = "#!/bin/sh\nread line < '" + go.string() + "'\n";
    write_device_file(script, text);
    fs::permissions(host_path(script), fs::perms::owner_exec, fs::perm_options::add);
    int holder = run(script);
    fs::path replacement = test_programs_folder() / "probe.exe";
    auto pushed = devsim({"push", replacement.string(), script});
    EXPECT_EQ(pushed.exit_code, 1);
    EXPECT_NE(pushed.err.find("in use"), std::string::npos) << pushed.err;
    EXPECT_EQ(fs::file_size(host_path(script)), text.size()) << "the push changed nothing";

    std::ofstream(go) << "go\n";
    EXPECT_EQ(wait_exit(holder), 0);
    devsim_ok({"push", replacement.string(), script});
    EXPECT_EQ(fs::file_size(host_path(script)), fs::file_size(replacement));
}

// On a running device, start succeeds only when the options given agree with the display it has;
// options left out count as agreeing. After a stop, the same options may change the display.
TEST_F(Shell, ADeviceKeepsItsDisplayAndRefusesAnotherWhileItRuns) {
    auto display = [this] {
        Json shown = query("status")["display"];
        return shown["name"].get<std::string>() + (shown["landscape"] ? " landscape" : " portrait");
    };
    auto refused = devsim({"start", "--display", "vga"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("qvga portrait"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("vga portrait"), std::string::npos) << refused.err;
    // The display's name is left out here, so the orientation alone is enough for a refusal.
    EXPECT_EQ(devsim({"start", "--landscape"}).exit_code, 1);
    EXPECT_EQ(devsim({"start"}).exit_code, 0) << "the device as it runs";
    EXPECT_EQ(devsim({"start", "--display", "qvga"}).exit_code, 0);
    EXPECT_EQ(display(), "qvga portrait");

    struct Step {
        std::vector<std::string> start;
        const char* rotate; // turned while it runs, or nothing
        const char* shown;
    } steps[] = {
        {{"start", "--display", "vga", "--landscape"}, nullptr, "vga landscape"},
        {{"start"}, "portrait", "vga portrait"},
        {{"start"}, nullptr, "vga portrait"},
        {{"start", "--landscape"}, nullptr, "vga landscape"},
        {{"start", "--display", "qvga"}, nullptr, "qvga portrait"},
    };
    // Each step starts from what the one before left, so their order matters. The turn to portrait
    // outlasts the next stop, and --landscape alone keeps vga. Naming a display without
    // --landscape gives portrait: the last step goes from vga landscape to qvga portrait.
    for (const auto& step : steps) {
        // The device must be stopped first, since a running one refuses a different display.
        devsim_ok({"stop"});
        devsim_ok(step.start);
        if (step.rotate != nullptr) {
            devsim_ok({"rotate", step.rotate});
        }
        EXPECT_EQ(display(), step.shown);
    }
    EXPECT_EQ(display(), "qvga portrait");
}

// The remembered profile is read only from a small regular file under the root, never through a
// link or from a FIFO, and is written through no link left in its place.
TEST_F(Shell, ADeviceRemembersItsDisplayOnlyInAPlainFileOfItsOwn) {
    fs::path remembered = root_ / "display";
    fs::path written = root_ / ".display.part";
    fs::path elsewhere = folder_->path() / "elsewhere";
    const struct {
        const char* what;
        fs::path planted;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"a FIFO", remembered, [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a link", remembered, [&](const fs::path& at) { fs::create_symlink(elsewhere, at); }},
        {"a long file", remembered,
         [](const fs::path& at) { std::ofstream(at) << "vga landscape" << std::string(300, ' '); }},
        {"a link to write through", written,
         [&](const fs::path& at) { fs::create_symlink(elsewhere, at); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        devsim_ok({"stop"});
        std::ofstream(elsewhere) << "vga landscape\n";
        fs::remove(remembered);
        entry.plant(entry.planted);
        devsim_ok({"start"});
        Json shown = query("status")["display"];
        EXPECT_EQ(shown["name"], "qvga");
        EXPECT_EQ(shown["landscape"], false);
        std::ifstream target(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "vga landscape\n");
        EXPECT_FALSE(fs::is_symlink(remembered));
    }
}

} // namespace
