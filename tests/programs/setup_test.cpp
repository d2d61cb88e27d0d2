// Installing and removing Tapdock through the device's installer, from the built CAB archive or
// a package folder: the display type dialog, the default settings it leads to, the launcher
// started and stopped, the setup library's hooks in the installer's order, and the packages the
// installer refuses.
#include "device_fixture.h"

#include <algorithm>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace {

using namespace tapdock::testing;
namespace fs = std::filesystem;

// Device path, turned into a path on the host by host_path(). It lies in the default install
// folder, so tests that install elsewhere build their own settings path.
constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
// Each of these must be in the install folder after an installation and gone after a removal. A
// program added to the package is covered by both checks only once it is listed here.
constexpr const char* package_files[] = {"Tapdock.exe", "TapdockSettings.exe", "TapdockSetup.dll"};

// Builds the nine lines that the dialog leads to. Only the fifth and sixth, width and height,
// depend on the display type. The ninth is empty, hence the two line feeds at the end. The tests
// compare the whole file byte for byte, so a changed order, a carriage return or a lost last line
// feed fails them.
std::string default_settings(const char* width, const char* height) {
    return std::string("1\n0\n0\n0\n") + width + "\n" + height +
           "\n\\windows\\tmail.exe\n-service \"SMS\" -to \"\" -body \"\"\n\n";
}
// Both strings stand at namespace scope because the Closing cases keep pointers to them until
// their tests run.
const std::string qvga_settings = default_settings("54", "25");
const std::string vga_settings = default_settings("108", "51");

fs::path cabinet() {
    return build_folder() / "Tapdock.cab";
}

// Reads in binary mode, so that line ends and archive bytes arrive unchanged. A file that can't be
// opened gives an empty string, the same as an empty file; where the difference matters, as in
// settings(), the caller looks for the file first.
std::string read_file(const fs::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream bytes;
    bytes << input.rdbuf();
    return bytes.str();
}

// The children of a top-level window, found by id.
std::optional<Json> child(const Json& window, int id) {
    for (const auto& control : window["children"]) {
        if (control["id"] == id) {
            return control;
        }
    }
    // Callers turn this into a null Json with value_or(Json()). Looking up a key in that gives
    // null again, so an absent control shows as a failed expectation and not as an exception.
    return std::nullopt;
}

// Drives the device's installer from outside. A test starts it and keeps its pid, waits for the
// setup library's dialog, acts on that as a user would and waits for the installer to end. Only
// then does it read the files, the processes and the log, which are what it judges the
// installation by.
class Installation : public DeviceTest {
  protected:
    // Hands the package to the installer; its pid.
    int install(const fs::path& package) const {
        // The pid comes as text on devsim's output. Empty output becomes 0, because std::stoi
        // would throw on it and hide the failure that came first.
        std::string out = devsim_ok({"install", package.string()});
        return out.empty() ? 0 : std::stoi(out);
    }

    // Installs the built CAB up to its display type dialog.
    int install_to_dialog() const {
        int installer = install(cabinet());
        wait_dialog();
        return installer;
    }

    // The setup library's dialog, once it is up and every program waits for input: the moment a
    // person would act on it, not the moment its window first shows, before its activation has
    // been handled.
    void wait_dialog() const {
        wait_window("Dialog");
        devsim_ok({"wait", "idle"});
    }

    // The settings file's bytes, or nothing when there is none.
    std::optional<std::string> settings() const {
        // Tells "never written" from "written empty", which read_file() alone can't. The check for
        // a regular file also matters where a test has put a folder in this place.
        fs::path path = host_path(settings_file);
        if (!fs::is_regular_file(path)) {
            return std::nullopt;
        }
        return read_file(path);
    }

    // Looks the window up anew at each call, so a Json kept from an earlier call doesn't show
    // later changes. With no dialog open the result is null.
    Json dialog() const { return top_level_window("Dialog").value_or(Json()); }

    // The setup library's calls and results as the installer logged them, after `after`.
    std::vector<Json> hook_calls(std::uint64_t after = 0) const {
        // The comparison with `after` is strict: a test takes last_sequence() just before it acts,
        // passes it here and gets only the entries that followed. Each hook that returns gives two
        // entries, its call and its result, so an installation that runs through gives four, with
        // the calls at 0 and 2 and the results at 1 and 3.
        std::vector<Json> calls;
        for (auto entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > after &&
                (entry["event"] == "setup-call" || entry["event"] == "setup-result")) {
                calls.push_back(entry);
            }
        }
        return calls;
    }

    // The installation's own hook calls, without the removal of an installed version that
    // comes before them.
    std::vector<Json> install_hook_calls(std::uint64_t after) const {
        // Dropping the removal's entries keeps the positions 0 to 3 valid when the package was
        // already on the device. Without this, calls[2] in a repeated installation would belong to
        // a removal hook.
        auto calls = hook_calls(after);
        std::erase_if(calls, [](const Json& call) {
            return call["hook"].get<std::string>().starts_with("Uninstall_");
        });
        return calls;
    }

    // The launcher's process, started by the installer, once it has hooked the taskbar.
    Json launcher_started_by(int installer) const {
        // Finds the launcher by its parent's pid, so a launcher started by another program isn't
        // taken for it. The second wait needs the pid from the first and is skipped when the first
        // found no entry. After it the taskbar carries the launcher's procedure, and a test can
        // tap the taskbar or ask who owns it.
        Json start = wait_log("process-start", "parent=" + std::to_string(installer));
        if (start.is_object()) {
            wait_log("wndproc-set", "by_pid=" + std::to_string(start["pid"].get<int>()));
        }
        return start;
    }

    // Looks at the default folder, the installer's record and the whole log from its start. It
    // therefore suits only tests in which every package was refused before a hook ran; one earlier
    // installation in the same test would fail the last check.
    void expect_nothing_installed() const {
        EXPECT_FALSE(fs::exists(host_path("\\Program Files\\Tapdock")));
        EXPECT_FALSE(fs::exists(host_path("\\Windows\\AppMgr\\Tapdock")));
        EXPECT_TRUE(hook_calls().empty());
    }
};

TEST_F(Installation, OkInTheDisplayTypeDialogWritesTheQvgaDefaultsAndStartsTheLauncher) {
    int installer = install_to_dialog();
    // One snapshot serves the checks that follow, so they all describe the same moment, before any
    // key is pressed.
    Json shown = dialog();
    EXPECT_EQ(shown["text"], "Dialog");
    EXPECT_EQ(shown["rect"], Json::array({0, 26, 240, 294})) << "full screen";
    EXPECT_EQ(shown["dialog"]["done_button"], true);
    // Button 1001 is checked as the dialog opens, so closing it without a tap gives the QVGA
    // values.
    EXPECT_EQ(child(shown, 1001).value_or(Json())["checked"], 1);
    EXPECT_EQ(child(shown, 1001).value_or(Json())["text"], "QVGA / WQVGA");
    EXPECT_EQ(child(shown, 1002).value_or(Json())["checked"], 0);
    EXPECT_EQ(child(shown, 1002).value_or(Json())["text"], "VGA / WVGA");
    auto bar = top_level_window("menu_worker");
    // An ASSERT, since the next lines dereference the optional.
    ASSERT_TRUE(bar);
    std::vector<std::pair<std::string, bool>> keys;
    for (const auto& key : (*bar)["children"]) {
        keys.emplace_back(key["text"], key["visible"]);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, bool>>{{"", false}, {"Ok", true}}))
        << "one soft key, Ok, on the right";
    EXPECT_FALSE(settings()) << "nothing is written before the dialog closes";

    devsim_ok({"key", "right-soft"});
    // The installer has to end before the settings are compared; until then the file may not be
    // there or not be complete.
    EXPECT_EQ(wait_exit(installer), 0);
    EXPECT_EQ(settings(), qvga_settings);
    Json launcher = launcher_started_by(installer);
    EXPECT_EQ(launcher["path"], launcher_path);
    // The launcher is started without arguments, which the log shows as null.
    EXPECT_EQ(launcher["cmdline"], nullptr);

    // Shows the launcher at work and not just as a process. The hold at 10, 10 is above y 26,
    // where the dialog began, and must open the messaging program with the service, recipient and
    // body from the default file's eighth line. Taking the sequence number first ties the compose
    // entry to this hold.
    std::uint64_t before = last_sequence();
    devsim_ok({"hold", "10", "10", "--ms", "800"});
    wait_window("Messaging");
    Json compose = wait_log("messaging-compose", "", before);
    EXPECT_EQ(compose["service"], "SMS");
    EXPECT_EQ(compose["to"], "");
    EXPECT_EQ(compose["body"], "");
}

TEST_F(Installation, TheHooksAreCalledInTheInstallersOrderWithItsWindowAndFolder) {
    int installer = install_to_dialog();
    // The owner has to be read while the dialog is open, since the window is gone once the
    // installer has ended. It is compared later with the parent that each hook was given.
    auto owner = dialog()["dialog"]["owner"];
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    auto installer_window = top_level_window("Installer");
    EXPECT_FALSE(installer_window) << "the installer's window goes with it";
    std::vector<std::string> order;
    // The device is new to this package and no removal comes first, so the whole log can be taken
    // without a starting point.
    for (const auto& entry : hook_calls()) {
        order.push_back(entry["event"].get<std::string>() + " " + entry["hook"].get<std::string>());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"setup-call Install_Init", "setup-result Install_Init",
                                        "setup-call Install_Exit", "setup-result Install_Exit"}));
    auto calls = hook_calls();
    // Stops the test here if the count is off, because the checks below use fixed positions.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0]["arguments"], Json({{"parent", owner},
                                           {"first_call", true},
                                           {"previously_installed", false},
                                           {"install_folder", "\\Program Files\\Tapdock"}}));
    EXPECT_EQ(calls[2]["arguments"], Json({{"parent", owner},
                                           {"install_folder", "\\Program Files\\Tapdock"},
                                           {"failed_folders", 0},
                                           {"failed_files", 0},
                                           {"failed_registry_keys", 0},
                                           {"failed_registry_values", 0},
                                           {"failed_shortcuts", 0}}))
        << "the dialog's owner is the installer's window, given to Install_Exit";
    // 0 from both hooks lets the work go on. What other codes do is tested with the probe library
    // below.
    EXPECT_EQ(calls[1]["result"], 0);
    EXPECT_EQ(calls[3]["result"], 0);
    for (const char* file : package_files) {
        EXPECT_TRUE(fs::is_regular_file(host_path(std::string(install_folder) + "\\" + file)))
            << file;
    }
}

// How the dialog is closed, after which taps on the radio buttons.
struct Closing {
    const char* name;
    // The last tap decides: {1002, 1001} ends on QVGA, and an empty list keeps the button that was
    // checked at the start.
    std::vector<int> taps; // radio buttons tapped in turn
    const char* how;       // soft-key, done-button or cancel
    // Points at one of the two constants above, which outlive every test; it is dereferenced only
    // when the test compares.
    const std::string* expected;
};

// GoogleTest calls this to show the parameter in its messages; without it a failure would print
// the bytes of the struct.
void PrintTo(const Closing& closing, std::ostream* out) {
    *out << closing.name;
}

class DisplayTypeChoice : public Installation, public ::testing::WithParamInterface<Closing> {};

// Every way of closing writes the choice shown, the cancel command too: {1002} followed by cancel
// gives the VGA values, not the ones the dialog opened with. No case leaves the file unwritten or
// the launcher stopped.
TEST_P(DisplayTypeChoice, TheChoiceShownWhenTheDialogClosesIsWritten) {
    const Closing& closing = GetParam();
    int installer = install_to_dialog();
    for (int button : closing.taps) {
        devsim_ok({"click", "Dialog", std::to_string(button)});
    }
    // Copied into a std::string so that == compares the text. Between two const char* it would
    // compare addresses.
    std::string how = closing.how;
    if (how == "soft-key") {
        devsim_ok({"key", "right-soft"});
    } else if (how == "done-button") {
        // The button is a top-level window of its own, not a child of the dialog, so it is looked
        // up by class and tapped by its place on the screen.
        auto done = top_level_window("TaskbarButton");
        ASSERT_TRUE(done);
        EXPECT_EQ((*done)["text"], "ok");
        auto rect = (*done)["rect"];
        // The middle of the button, from its left and right edges and then its top and bottom
        // ones. Taking it from the rect keeps the test right if the button is placed elsewhere.
        devsim_ok({"tap", std::to_string((rect[0].get<int>() + rect[2].get<int>()) / 2),
                   std::to_string((rect[1].get<int>() + rect[3].get<int>()) / 2)});
    } else {
        // WM_COMMAND with IDCANCEL, sent straight to the dialog's window, because this way of
        // closing has no button to tap.
        devsim_ok(
            {"send", std::to_string(dialog()["hwnd"].get<std::uint64_t>()), "0x111", "2", "0"});
    }
    EXPECT_EQ(wait_exit(installer), 0);
    EXPECT_EQ(settings(), *closing.expected);
    EXPECT_EQ(launcher_started_by(installer)["path"], launcher_path);
}

// The name of each case becomes the end of its test's name, so it must be unique and hold only
// letters, digits and underscores. The last case taps the button that is already checked and must
// still give QVGA.
INSTANTIATE_TEST_SUITE_P(
    WaysOfClosing, DisplayTypeChoice,
    ::testing::Values(Closing{"QvgaBySoftKey", {}, "soft-key", &qvga_settings},
                      Closing{"VgaBySoftKey", {1002}, "soft-key", &vga_settings},
                      Closing{"VgaByDoneButton", {1002}, "done-button", &vga_settings},
                      Closing{"VgaByCancel", {1002}, "cancel", &vga_settings},
                      Closing{"VgaThenQvgaAgain", {1002, 1001}, "soft-key", &qvga_settings},
                      Closing{"QvgaTappedAgainByCancel", {1001}, "cancel", &qvga_settings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Installation, OtherCommandsLeaveTheDialogOpenAndActivationFocusesIt) {
    int installer = install_to_dialog();
    // The handle can be kept for the whole test, since none of the messages below may close the
    // dialog.
    std::string dialog_window = std::to_string(dialog()["hwnd"].get<std::uint64_t>());
    // WM_COMMAND with numbers that must not close the dialog, among them the ids of both radio
    // buttons. The answer 0 alone doesn't prove that, so the dialog's own "ended" state is read
    // after each one.
    for (const char* command : {"0", "1001", "1002", "1006"}) {
        EXPECT_EQ(devsim_ok({"send", dialog_window, "0x111", command, "0"}), "0\n") << command;
        EXPECT_EQ(dialog()["dialog"]["ended"], false) << command;
    }
    // Message 6 is WM_ACTIVATE, sent once with WA_ACTIVE and once with WA_CLICKACTIVE. Both must
    // behave alike.
    for (const char* state : {"1", "2"}) {
        // A tap on a radio button takes the focus; the activation gives it to the dialog.
        devsim_ok({"click", "Dialog", "1002"});
        // Makes sure that the focus really was on the button. Otherwise the check after the
        // activation could pass without the focus having moved.
        EXPECT_EQ(child(dialog(), 1002).value_or(Json())["focused"], true);
        EXPECT_EQ(devsim_ok({"send", dialog_window, "6", state, "0"}), "0\n") << state;
        EXPECT_EQ(dialog()["focused"], true) << state;
    }
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    // The VGA values, because the taps above chose button 1002 and neither the commands nor the
    // activations changed that choice.
    EXPECT_EQ(settings(), vga_settings);
}

TEST_F(Installation, AnExistingSettingsFileIsReplaced) {
    // Every line differs from the default in the same place, and there are ten lines instead of
    // nine, so any value taken over from the old file would show in the comparison.
    write_device_file(settings_file, "0\n1\n5\n5\n10\n10\n\\x.exe\n\n\\y.exe\n-z\n");
    int installer = install_to_dialog();
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    EXPECT_EQ(settings(), qvga_settings);
}

TEST_F(Installation, TheLauncherIsStartedEvenWhenTheSettingsCannotBeWritten) {
    // A folder where the file would go: the settings file cannot be created.
    fs::create_directories(host_path(settings_file));
    int installer = install_to_dialog();
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    // The folder is still there, so the settings could not have been written by putting a file in
    // its place.
    EXPECT_TRUE(fs::is_directory(host_path(settings_file)));
    Json launcher = launcher_started_by(installer);
    EXPECT_EQ(launcher["path"], launcher_path);
    EXPECT_EQ(taskbar_procedure_owner(), launcher["pid"]) << "the launcher runs on its defaults";
}

TEST_F(Installation, TheMenuBarCannotBeMadeSoTheQvgaValuesAreWritten) {
    // Set before the installer starts, because the menu bar is made while the dialog opens.
    devsim_ok({"fault", "menu-bar"});
    // Uses install() and not install_to_dialog(): the message box comes up at this point, and the
    // dialog is not left open to wait for.
    int installer = install(cabinet());
    Json box = wait_log("message-box");
    EXPECT_EQ(box["text"], "Menubar failed");
    EXPECT_EQ(box["caption"], "Error!");
    EXPECT_EQ(box["style"], 0);
    // The box holds the installer up. Waiting for the exit before answering it would only run out
    // of time.
    devsim_ok({"answer", "ok"});
    EXPECT_EQ(wait_exit(installer), 0);
    EXPECT_FALSE(top_level_window("Dialog")) << "the dialog was destroyed";
    EXPECT_EQ(settings(), qvga_settings);
    EXPECT_EQ(launcher_started_by(installer)["path"], launcher_path);
}

// A package folder like the built one, with the manifest's install folder spelled as given.
class FolderPackage {
  public:
    // Works on a copy, so the built package stays as it is for the other tests. The copy takes
    // plain files only: a folder inside the package would make fs::copy_file throw.
    explicit FolderPackage(const std::string& install_folder) {
        fs::path package = folder_.path() / "Tapdock";
        fs::create_directories(package);
        for (const auto& entry : fs::directory_iterator(package_folder())) {
            fs::copy_file(entry.path(), package / entry.path().filename());
        }
        std::string manifest = read_file(package / "_setup.xml");
        std::string spelled = "value=\"%CE1%\\Tapdock\"";
        // The manifest must contain this exact spelling. If it doesn't, find() gives npos and
        // replace() throws std::out_of_range, so a changed manifest can't go unnoticed and leave
        // the old folder in use.
        manifest.replace(manifest.find(spelled), spelled.size(),
                         "value=\"" + install_folder + "\"");
        // The stream is a temporary, closed at the end of the statement, so the manifest is
        // complete on disk before an installer can read it.
        std::ofstream(package / "_setup.xml", std::ios::binary | std::ios::trunc) << manifest;
    }
    fs::path path() const { return folder_.path() / "Tapdock"; }
    // Replaces the whole file. To change a part, a test reads the file, edits the text and writes
    // all of it back.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path() / name, std::ios::binary | std::ios::trunc) << bytes;
    }

  private:
    // Initialized before the constructor's body runs, which already needs its path.
    TemporaryFolder folder_{"tapdock-package"};
};

TEST_F(Installation, AnInstallFolderWithOrWithoutATrailingBackslashGivesTheSamePaths) {
    for (const char* spelled : {"%CE1%\\Tapdock", "%CE1%\\Tapdock\\"}) {
        FolderPackage package(spelled);
        std::uint64_t before = last_sequence();
        int installer = install(package.path());
        wait_dialog();
        devsim_ok({"key", "right-soft"});
        EXPECT_EQ(wait_exit(installer), 0) << spelled;
        // In the second round the package from the first is still installed and is removed first,
        // so the log after `before` also holds removal hooks. This call leaves them out.
        auto calls = install_hook_calls(before);
        ASSERT_EQ(calls.size(), 4u) << spelled;
        // The installer hands the folder on as the manifest spells it, with the trailing backslash
        // if there is one. It is up to the setup library to arrive at the same settings file and
        // launcher path from both, which the next checks show.
        std::string given = std::string("\\Program Files\\Tapdock") +
                            (std::string(spelled).ends_with("\\") ? "\\" : "");
        EXPECT_EQ(calls[2]["arguments"]["install_folder"], given);
        EXPECT_EQ(settings(), qvga_settings) << spelled;
        Json launcher = launcher_started_by(installer);
        EXPECT_EQ(launcher["path"], launcher_path) << spelled;
        // Stopped, and its settings gone, for the next spelling.
        devsim_ok({"signal", "Tapdock"});
        wait_exit(launcher["pid"].get<int>());
        fs::remove(host_path(settings_file));
    }
}

// The longest install folder whose settings path fits the library's 262 characters (248: the
// folder, a backslash, "settings.ini" and the terminator) and one character more, which gives no
// path: then nothing is asked, written or started, and the installation stands.
TEST_F(Installation, AnInstallFolderTooLongForTheSettingsPathIsLeftAlone) {
    // The sum for 248 is 248 + 1 + 12 + 1 = 262, which just fits; 249 needs 263.
    for (std::size_t length : {248u, 249u}) {
        // "\Program Files\" + 116 characters + "\" + the rest.
        std::string last(length - 132, 'b');
        std::string device_folder = "\\Program Files\\" + std::string(116, 'a') + "\\" + last;
        // Guards the arithmetic above: with a wrong length both rounds could fall on the same side
        // of the limit.
        ASSERT_EQ(device_folder.size(), length);
        // %CE1% stands for \Program Files, so the manifest's folder and device_folder name the
        // same place.
        FolderPackage package("%CE1%\\" + std::string(116, 'a') + "\\" + last);
        std::uint64_t before = last_sequence();
        int installer = install(package.path());
        fs::path settings_path = host_path(device_folder + "\\settings.ini");
        if (length == 248) {
            wait_dialog();
            devsim_ok({"key", "right-soft"});
            EXPECT_EQ(wait_exit(installer), 0);
            // Read through its own path, since settings() looks only in the default install
            // folder.
            EXPECT_EQ(read_file(settings_path), qvga_settings);
            Json launcher = launcher_started_by(installer);
            EXPECT_EQ(launcher["path"], device_folder + "\\Tapdock.exe");
            devsim_ok({"signal", "Tapdock"});
            wait_exit(launcher["pid"].get<int>());
        } else {
            // No dialog is waited for here: the installer has to run to its end without anybody
            // answering it.
            EXPECT_EQ(wait_exit(installer), 0);
            EXPECT_FALSE(fs::exists(settings_path));
            EXPECT_FALSE(top_level_window("Dialog"));
            for (const auto& process : query("ps")) {
                EXPECT_NE(process["parent"], installer) << "no launcher is started";
            }
            // The hooks are still called and still report 0; the library does nothing with the
            // long path but doesn't make the installation fail. The folder from the first round is
            // removed by this installer first, so its hooks are left out.
            auto calls = install_hook_calls(before);
            ASSERT_EQ(calls.size(), 4u);
            EXPECT_EQ(calls[3]["hook"], "Install_Exit");
            EXPECT_EQ(calls[3]["result"], 0);
            EXPECT_TRUE(fs::is_regular_file(host_path(device_folder + "\\Tapdock.exe")))
                << "the installation stands";
        }
    }
}

// A package of the test setup library and one file, "notes.txt", for the folder
// \\Program Files\\NAME, named "Probe".
fs::path probe_package(const fs::path& where, const std::string& name) {
    // `name` is used twice, as the package's folder and as the install folder, and the second is
    // what the library picks its answer by. AppName is "Probe" for all of them, so every probe
    // package shares one record, \Windows\AppMgr\Probe, and replaces the one installed before it.
    // Calling this twice with the same folder and name throws, because fs::copy_file doesn't
    // overwrite.
    fs::path package = where / name;
    fs::create_directories(package);
    fs::copy_file(test_programs_folder() / "probe_setup.dll", package / "probe_setup.dll");
    std::ofstream(package / "notes.txt") << "notes";
    std::ofstream(package / "_setup.xml")
        << "<wap-provisioningdoc><characteristic type=\"Install\">"
           "<parm name=\"AppName\" value=\"Probe\"/>"
           "<parm name=\"InstallDir\" value=\"%CE1%\\"
        << name
        << "\"/>"
           "<parm name=\"SetupDLL\" value=\"probe_setup.dll\"/></characteristic>"
           "<characteristic type=\"FileOperation\"><characteristic type=\"%InstallDir%\">"
           "<characteristic type=\"MakeDir\"/><characteristic type=\"notes.txt\">"
           "<characteristic type=\"Extract\"><parm name=\"Source\" value=\"notes.txt\"/>"
           "</characteristic></characteristic></characteristic></characteristic>"
           "</wap-provisioningdoc>";
    return package;
}

// What the installer does with the hooks' codes, through a test setup library whose answers
// the install folder's name chooses.
TEST_F(Installation, TheHooksCodesCancelOrUndoTheWork) {
    // The cases share one device and the one application name "Probe", so each has to leave
    // nothing installed for the next. KeepUninstall stays installed and for that reason must be
    // the last.
    struct Case {
        const char* folder;
        int install_exit;   // the installer's exit code when installing
        bool installed;     // the files are there afterwards
        int uninstall_exit; // and when removing, if installed
        bool removed;
    } cases[] = {
        {"Plain", 0, true, 0, true},
        {"CancelInit", 2, false, 0, false},
        {"UndoExit", 2, false, 0, false},
        {"KeepUninstall", 0, true, 2, false},
    };
    for (const auto& entry : cases) {
        std::string device_folder = std::string("\\Program Files\\") + entry.folder;
        TemporaryFolder folder("tapdock-probe-package");
        fs::path package = probe_package(folder.path(), entry.folder);
        // The probe library shows no dialog, so the installer runs to its end without any key.
        EXPECT_EQ(wait_exit(install(package)), entry.install_exit) << entry.folder;
        fs::path notes = host_path(device_folder + "\\notes.txt");
        EXPECT_EQ(fs::exists(notes), entry.installed) << entry.folder;
        // The record must agree with the files: an installation that was cancelled or undone
        // leaves neither.
        EXPECT_EQ(fs::exists(host_path("\\Windows\\AppMgr\\Probe\\installed.xml")), entry.installed)
            << entry.folder;
        // Nothing was installed, so there is nothing to remove. Not even an empty install folder
        // may remain.
        if (!entry.installed) {
            EXPECT_FALSE(fs::exists(host_path(device_folder))) << entry.folder;
            continue;
        }
        std::string out = devsim_ok({"uninstall", "Probe"});
        // With KeepUninstall the removal is cancelled with the code 2, and then both the file and
        // its folder must still be there.
        EXPECT_EQ(wait_exit(out.empty() ? 0 : std::stoi(out)), entry.uninstall_exit)
            << entry.folder;
        EXPECT_EQ(fs::exists(notes), !entry.removed) << entry.folder;
        EXPECT_EQ(fs::exists(host_path(device_folder)), !entry.removed) << entry.folder;
    }
}

// A setup library that crashes, as it is loaded or in Install_Init, ends the installer: devsim
// install says so as soon as it has ended, with how it ended, and nothing of the installation is
// left, neither its files nor a folder under \\Windows\\AppMgr that no removal would take.
TEST_F(Installation, ASetupLibraryThatCrashesLeavesNothingHalfWay) {
    TemporaryFolder folder("tapdock-probe-package");
    // In this first part the crash comes in Install_Init. The installer has already begun, so
    // devsim still gives a pid, and the failure shows only in the exit code.
    int installer = install(probe_package(folder.path(), "CrashInit"));
    EXPECT_NE(wait_exit(installer), 0);
    EXPECT_FALSE(fs::exists(host_path("\\Windows\\AppMgr\\Probe")));
    EXPECT_FALSE(fs::exists(host_path("\\Program Files\\CrashInit")));

    // This file on the device makes the library crash while it is loaded. The package itself is an
    // ordinary "Plain" one.
    write_device_file("\\Temp\\crash-in-dllmain", "");
    fs::path plain = probe_package(folder.path(), "Plain");
    // Run through timeout because devsim has to report the crash by itself. If it hung, timeout
    // would end it after 20 seconds with the exit code 124, which the check for 1 tells apart.
    auto crashed = run_command({"/usr/bin/timeout", "20", devsim_path().string(), "--root",
                                root_.string(), "install", plain.string()});
    EXPECT_EQ(crashed.exit_code, 1);
    EXPECT_NE(crashed.err.find("the installer ended before it began: it was ended by signal"),
              std::string::npos)
        << crashed.err;
    EXPECT_FALSE(fs::exists(host_path("\\Windows\\AppMgr\\Probe")));
    EXPECT_FALSE(fs::exists(host_path("\\Program Files\\Plain")));

    // With the marker file gone the very same package installs, so neither crash left anything
    // behind that stands in the way of a later installation.
    fs::remove(host_path("\\Temp\\crash-in-dllmain"));
    EXPECT_EQ(wait_exit(install(plain)), 0);
    EXPECT_TRUE(fs::exists(host_path("\\Windows\\AppMgr\\Probe\\installed.xml")));
    EXPECT_TRUE(fs::exists(host_path("\\Windows\\AppMgr\\Probe\\probe_setup.dll")));
    EXPECT_TRUE(fs::exists(host_path("\\Program Files\\Plain\\notes.txt")));
}

// A setup library that crashes in Uninstall_Init ends that removal; the record stays, and the
// next removal tells the user, takes the files without calling the library again and ends well.
TEST_F(Installation, ARemovalThatTheSetupLibraryCrashedIsFinishedByTheNext) {
    TemporaryFolder folder("tapdock-probe-package");
    EXPECT_EQ(wait_exit(install(probe_package(folder.path(), "CrashUninstall"))), 0);
    std::string out = devsim_ok({"uninstall", "Probe"});
    EXPECT_NE(wait_exit(std::stoi(out)), 0);
    // Both record and files stay after the crash; without the record the next removal would find
    // nothing to work on.
    EXPECT_TRUE(fs::exists(host_path("\\Windows\\AppMgr\\Probe\\installed.xml")));
    EXPECT_TRUE(fs::exists(host_path("\\Program Files\\CrashUninstall\\notes.txt")));

    // Taken after the crashed removal, so the hook calls counted at the end belong to the second
    // one only.
    std::uint64_t before = last_sequence();
    int remover = std::stoi(devsim_ok({"uninstall", "Probe"}));
    Json told = wait_log("message-box", "", before);
    EXPECT_NE(told["text"].get<std::string>().find("ended in its setup program"), std::string::npos)
        << told.dump();
    // The remover waits for this answer before it goes on to take the files.
    devsim_ok({"answer", "ok"});
    EXPECT_EQ(wait_exit(remover), 0);
    EXPECT_TRUE(hook_calls(before).empty()) << "the library that crashed was called again";
    EXPECT_FALSE(fs::exists(host_path("\\Program Files\\CrashUninstall")));
    EXPECT_FALSE(fs::exists(host_path("\\Windows\\AppMgr\\Probe")));
}

// One installer runs at a time: a second, for an installation or a removal, is refused with a
// message box while the first waits in its setup library's dialog, which then goes on.
TEST_F(Installation, ASecondInstallerIsRefusedWhileOneRuns) {
    // This installer stays in its dialog during the whole loop, and that is what makes the two
    // commands below be refused.
    int first = install_to_dialog();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"install", cabinet().string()},
          std::vector<std::string>{"uninstall", "Tapdock"}}) {
        SCOPED_TRACE(command[0]);
        std::uint64_t before = last_sequence();
        // devsim() and not devsim_ok(), since the command is expected to fail.
        auto second = devsim(command);
        EXPECT_EQ(second.exit_code, 1);
        EXPECT_NE(second.err.find("another installer is running"), std::string::npos) << second.err;
        Json told = wait_log("message-box", "", before);
        EXPECT_NE(told["text"].get<std::string>().find("in progress"), std::string::npos);
        devsim_ok({"answer", "ok"});
        // The refused installer is a process of its own that waits in its message box. Its pid is
        // taken from the box's log entry, and once answered it ends with 1.
        EXPECT_EQ(wait_exit(told["pid"].get<int>()), 1);
    }
    // The first installer's dialog has to be in front and idle again before the key is sent, so
    // that the key reaches it and not a box that is just closing.
    wait_dialog();
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(first), 0);
}

TEST_F(Installation, AReinstallationIsKnownAndTheRemovalTakesItAll) {
    TemporaryFolder folder("tapdock-probe-package");
    fs::path package = probe_package(folder.path(), "Again");
    // The same package twice: the first round finds nothing installed, the second finds what the
    // first left.
    for (bool again : {false, true}) {
        std::uint64_t before = last_sequence();
        EXPECT_EQ(wait_exit(install(package)), 0);
        auto calls = hook_calls(before);
        // Searched for and not taken from position 0, because the second round's log begins with
        // the removal hooks of the installed version.
        auto install_init = std::find_if(calls.begin(), calls.end(), [](const Json& call) {
            return call["event"] == "setup-call" && call["hook"] == "Install_Init";
        });
        ASSERT_NE(install_init, calls.end());
        EXPECT_EQ((*install_init)["arguments"]["previously_installed"], again);
        // The installed version goes first, through its removal hooks.
        EXPECT_EQ(calls.front()["hook"], again ? "Uninstall_Init" : "Install_Init");
    }
    std::string out = devsim_ok({"uninstall", "Probe"});
    EXPECT_EQ(wait_exit(out.empty() ? 0 : std::stoi(out)), 0);
    EXPECT_FALSE(fs::exists(host_path("\\Program Files\\Again")))
        << "the folder the first installation made goes too";
    EXPECT_FALSE(fs::exists(host_path("\\Windows\\AppMgr\\Probe")));
}

TEST_F(Installation, AnInstalledVersionWhoseRemovalIsCancelledStaysAndRefusesTheInstallation) {
    TemporaryFolder folder("tapdock-probe-package");
    fs::path package = probe_package(folder.path(), "KeepUninstall");
    EXPECT_EQ(wait_exit(install(package)), 0);
    std::uint64_t before = last_sequence();
    // 1 is a refusal by the installer. A new package whose own hook cancels ends with 2 instead,
    // as CancelInit shows above.
    EXPECT_EQ(wait_exit(install(package)), 1);
    // Collects the installer's own entries as "action state", in the order of the log. This shows
    // that the removal was tried and cancelled before the installation was refused.
    std::vector<std::string> states;
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() > before && entry["event"] == "installer") {
            states.push_back(entry["action"].get<std::string>() + " " +
                             entry["state"].get<std::string>());
        }
    }
    EXPECT_EQ(states, (std::vector<std::string>{"uninstall started", "uninstall cancelled",
                                                "install refused"}));
    // The old version must be whole, its file as well as its record, so that it can still be used
    // and removed.
    EXPECT_TRUE(fs::exists(host_path("\\Program Files\\KeepUninstall\\notes.txt")));
    EXPECT_TRUE(fs::exists(host_path("\\Windows\\AppMgr\\Probe\\installed.xml")));
}

// The launcher running or not, the removal stops it, pauses 3000 ms in Uninstall_Init, removes
// the package's files and leaves the taskbar with its own procedure.
class Removal : public Installation, public ::testing::WithParamInterface<bool> {};

TEST_P(Removal, UninstallStopsTheLauncherPausesAndRemovesTheFiles) {
    bool launcher_running = GetParam();
    int installer = install_to_dialog();
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    int launcher = launcher_started_by(installer)["pid"].get<int>();
    // For the case without a launcher it is stopped here, before `before` is taken, so its end
    // doesn't appear among the removal's entries.
    if (!launcher_running) {
        devsim_ok({"signal", "Tapdock"});
        EXPECT_EQ(wait_exit(launcher), 0);
    }
    std::uint64_t before = last_sequence();
    std::string out = devsim_ok({"uninstall", "Tapdock"});
    int remover = out.empty() ? 0 : std::stoi(out);
    EXPECT_EQ(wait_exit(remover, 20), 0);

    // The hooks and the launcher's end go into one list, in the order of the log. That way the
    // comparison shows not only that the launcher ended but that it did so between the call and
    // the return of Uninstall_Init.
    std::vector<std::string> order;
    std::uint64_t called_ms = 0, returned_ms = 0;
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() <= before) {
            continue;
        }
        std::string event = entry["event"];
        if (event == "setup-call" || event == "setup-result") {
            order.push_back(event + " " + entry["hook"].get<std::string>());
            // The conditional picks which of the two variables gets the time: the call's entry
            // sets called_ms, the result's entry returned_ms.
            if (entry["hook"] == "Uninstall_Init") {
                (event == "setup-call" ? called_ms : returned_ms) = entry["time_ms"];
            }
        } else if (event == "process-end" && entry["pid"] == launcher) {
            order.push_back("launcher ended " + std::to_string(entry["exit_code"].get<int>()));
        }
    }
    std::vector<std::string> expected = {"setup-call Uninstall_Init", "launcher ended 0",
                                         "setup-result Uninstall_Init", "setup-call Uninstall_Exit",
                                         "setup-result Uninstall_Exit"};
    // Entry 1 is the launcher's end. A launcher that was stopped before can't end again, and the
    // four hook entries stay in the same order.
    if (!launcher_running) {
        expected.erase(expected.begin() + 1);
    }
    EXPECT_EQ(order, expected);
    EXPECT_GE(returned_ms - called_ms, 3000u) << "Uninstall_Init pauses 3000 ms";
    for (const char* file : package_files) {
        EXPECT_FALSE(fs::exists(host_path(std::string(install_folder) + "\\" + file))) << file;
    }
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid()) << "the taskbar has its own procedure";
    // The first removal must have taken the record too, or this command would start another one.
    EXPECT_EQ(devsim({"uninstall", "Tapdock"}).exit_code, 1) << "nothing is left to remove";
}

// Bool() gives false and true, and the generator turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(LauncherRunningOrNot, Removal, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "LauncherRunning" : "NoLauncher");
});

// A removal right after a save in the settings program: the settings program's restart, due
// 3000 ms after its stop, falls inside Uninstall_Init's pause and starts no launcher, so none
// runs from the removed files and every one of them goes.
TEST_F(Installation, RemovalRightAfterASaveLeavesNoLauncherRunning) {
    int installer = install_to_dialog();
    devsim_ok({"key", "right-soft"});
    EXPECT_EQ(wait_exit(installer), 0);
    int launcher = launcher_started_by(installer)["pid"].get<int>();
    int settings = open_settings();

    std::uint64_t before = last_sequence();
    // Save asks for confirmation in a message box, and only the answer "yes" sets off the stop and
    // the later restart of the launcher.
    devsim_ok({"menu", "Menu", "Save"});
    wait_log("message-box", "", before);
    devsim_ok({"answer", "yes"});
    // The hidden window marks the point where the save is under way. The removal starts right
    // after it, so that the restart falls inside the pause; a longer delay here would let the
    // launcher start first and test something else.
    wait_log("window-hidden", "class=Dialog", before);
    std::string out = devsim_ok({"uninstall", "Tapdock"});
    int remover = out.empty() ? 0 : std::stoi(out);
    EXPECT_EQ(wait_exit(remover, 20), 0);
    // The settings program has to end by itself as well. Waiting for it makes sure that its
    // restart is past before the processes are looked at.
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_EQ(wait_exit(launcher), 0);

    // The state is checked together with the path, because an entry for the launcher that has
    // ended is no fault here.
    for (const auto& process : query("ps")) {
        EXPECT_FALSE(process["path"] == launcher_path && process["state"] == "running")
            << "a launcher runs from the removed install: pid " << process["pid"];
    }
    for (const char* file : package_files) {
        EXPECT_FALSE(fs::exists(host_path(std::string(install_folder) + "\\" + file))) << file;
    }
    EXPECT_EQ(taskbar_procedure_owner(), shell_pid()) << "the taskbar has its own procedure";
}

// An archive in the CAB format whose folders hold many blocks of 32 KiB of zeros, each a few
// dozen bytes packed, and a file of six bytes each in the last block: all the blocks before it
// are unpacked to reach it.
std::string cabinet_of_empty_blocks(int folders, int blocks_per_folder) {
    // Builds the archive front to back in one string. The header holds the total size and the
    // folder entries hold offsets, so all sizes are worked out before the first byte is written,
    // and the parts must then follow in the order header, folders, files, blocks.
    std::string bytes;
    // Appends the low byte first, as the format wants: 32768, or 0x8000, becomes 00 80. Higher
    // bits are dropped, so a count must stay below 65536; 30000 blocks do.
    auto put16 = [&bytes](std::uint32_t value) {
        bytes += char(value & 0xFF);
        bytes += char((value >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    // MSZIP: "CK", then a deflate stream of the block's bytes, here 32 KiB of zeros.
    std::string zeros(32768, '\0');
    // Far more room than 32 KiB of zeros need when packed, so a single call with Z_FINISH
    // completes the stream. The string is then cut to the bytes really written.
    std::string block(256, '\0');
    z_stream deflating{};
    // The negative window size, -15, asks for a raw deflate stream without zlib's header and
    // trailer, which is what MSZIP holds after "CK".
    deflateInit2(&deflating, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    deflating.next_in = reinterpret_cast<Bytef*>(zeros.data());
    deflating.avail_in = static_cast<uInt>(zeros.size());
    deflating.next_out = reinterpret_cast<Bytef*>(block.data());
    deflating.avail_out = static_cast<uInt>(block.size());
    deflate(&deflating, Z_FINISH);
    block.resize(deflating.total_out);
    deflateEnd(&deflating);
    // Packed on its own, with no reference to an earlier block, so this one string can be repeated
    // for every block of every folder.
    const std::string empty_block = "CK" + block;
    std::vector<std::string> names;
    std::size_t file_entries = 0;
    for (int index = 0; index < folders; ++index) {
        names.push_back("file" + std::to_string(index) + ".txt");
        // A file entry is 16 fixed bytes, the name and its terminating zero: 26 bytes for
        // "file0.txt".
        file_entries += 16 + names.back().size() + 1;
    }
    // The header takes 36 bytes and each folder entry 8. With two folders the file entries start
    // at 36 + 16 = 52, and after two of 26 bytes the blocks start at 104.
    std::uint32_t files_at = 36 + 8 * static_cast<std::uint32_t>(folders);
    std::uint32_t data_at = files_at + static_cast<std::uint32_t>(file_entries);
    // Each block has 8 bytes before its data: the checksum and the packed and unpacked sizes.
    std::uint32_t folder_size = static_cast<std::uint32_t>(blocks_per_folder) *
                                (8 + static_cast<std::uint32_t>(empty_block.size()));
    std::uint32_t total = data_at + folder_size * static_cast<std::uint32_t>(folders);
    bytes += "MSCF";
    put32(0);
    put32(total);
    put32(0);
    put32(files_at);
    put32(0);
    // The format's version, 1.3, with the minor number first.
    bytes += char(3);
    bytes += char(1);
    // Folders and files are counted separately but come out the same, because each folder holds
    // one file.
    put16(static_cast<std::uint32_t>(folders));
    put16(static_cast<std::uint32_t>(folders));
    put16(0);
    put16(0);
    put16(0);
    for (int index = 0; index < folders; ++index) {
        // Every folder's blocks take the same space, so the offset of its first block is a plain
        // multiple.
        put32(data_at + folder_size * static_cast<std::uint32_t>(index));
        put16(static_cast<std::uint32_t>(blocks_per_folder));
        put16(1); // MSZIP
    }
    for (int index = 0; index < folders; ++index) {
        put32(6);
        // The offset counts unpacked bytes within the folder. With 30000 blocks it is 29999 *
        // 32768 = 983007232, so an unpacker has to get through all the earlier blocks to reach
        // these 6 bytes.
        put32(static_cast<std::uint32_t>(blocks_per_folder - 1) * 32768); // in the last block
        put16(static_cast<std::uint32_t>(index));
        put16(0x5A21);
        put16(0);
        put16(0x20);
        // The added zero is the one counted in file_entries; without it every later offset would
        // be off by one.
        bytes += names[static_cast<std::size_t>(index)] + '\0';
    }
    // The format's checksum: the block's bytes, then its two sizes, folded four bytes at a time.
    auto checksum = [](const std::string& data, std::uint32_t seed) {
        std::uint32_t sum = seed;
        // Rounds down to a multiple of four, for example 47 to 44. The bytes left over are handled
        // after the loop.
        std::size_t whole = data.size() / 4 * 4;
        for (std::size_t at = 0; at < whole; at += 4) {
            sum ^= std::uint32_t(std::uint8_t(data[at])) |
                   std::uint32_t(std::uint8_t(data[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(data[at + 2])) << 16 |
                   std::uint32_t(std::uint8_t(data[at + 3])) << 24;
        }
        // The one to three bytes left over are put together with the first one highest, unlike the
        // little-endian words above: 1, 2, 3 gives 0x010203.
        std::uint32_t rest = 0;
        for (std::size_t at = whole; at < data.size(); ++at) {
            rest = rest << 8 | std::uint8_t(data[at]);
        }
        return sum ^ rest;
    };
    // The two sizes exactly as put16() writes them below: the packed size with its low byte first,
    // then 32768 as 00 80.
    std::string sizes = {char(empty_block.size() & 0xFF), char(empty_block.size() >> 8), 0,
                         char(0x80)};
    // The sum over the data is the seed for the sum over the sizes. The checksums have to be
    // right, so that the archive's size is left as the reason for refusing it.
    std::uint32_t block_sum = checksum(sizes, checksum(empty_block, 0));
    // One run over the blocks of all folders. As they are all alike, it matches the folder offsets
    // without treating each folder by itself.
    for (int index = 0; index < folders * blocks_per_folder; ++index) {
        put32(block_sum);
        put16(static_cast<std::uint32_t>(empty_block.size()));
        put16(32768);
        bytes += empty_block;
    }
    return bytes;
}

// A package that declares a few bytes of files in megabytes of blocks is refused at once, as
// damaged, before any of it is unpacked.
TEST_F(Installation, AnArchiveOfUndeclaredBlocksIsRefusedBeforeItIsUnpacked) {
    TemporaryFolder folder("tapdock-cab");
    fs::path path = folder.path() / "empty-blocks.cab";
    // 60000 blocks of 32 KiB would unpack to 1966080000 bytes, while the two files declare 6 bytes
    // each, the 12 in the message.
    std::ofstream(path, std::ios::binary) << cabinet_of_empty_blocks(2, 30000);
    // The time limit catches an installer that unpacks first: ended by timeout it would give 124
    // and not 1.
    auto result = run_command({"/usr/bin/timeout", "60", devsim_path().string(), "--root",
                               root_.string(), "install", path.string()});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find("its archive is larger than the 12 bytes of files it declares"),
              std::string::npos)
        << result.err;
    expect_nothing_installed();
}

TEST_F(Installation, DamagedArchivesInstallNothing) {
    std::string archive = read_file(cabinet());
    TemporaryFolder folder("tapdock-cab");
    // Covers an archive cut in half, one short of a single byte, one of full length with a changed
    // byte, an empty file and one that is no archive. The changed byte is the middle one, and XOR
    // with 0x5A, which isn't zero, makes sure that it differs.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"truncated.cab", archive.substr(0, archive.size() / 2), "damaged"},
        {"last-byte-missing.cab", archive.substr(0, archive.size() - 1), "damaged"},
        {"corrupted.cab",
         archive.substr(0, archive.size() / 2) + char(archive[archive.size() / 2] ^ 0x5A) +
             archive.substr(archive.size() / 2 + 1),
         "damaged"},
        {"empty.cab", "", "damaged"},
        {"text.cab", "not an archive", "damaged"},
    };
    for (const auto& entry : cases) {
        fs::path path = folder.path() / entry.name;
        std::ofstream(path, std::ios::binary) << entry.bytes;
        // The refusal comes from the devsim command itself, with its exit code and error text, so
        // there is no installer process to wait for.
        auto result = devsim({"install", path.string()});
        EXPECT_EQ(result.exit_code, 1) << entry.name;
        EXPECT_NE(result.err.find(entry.reason), std::string::npos)
            << entry.name << ": " << result.err;
    }
    // Checked once at the end, which covers every case, since all of them ran on the same device.
    expect_nothing_installed();
}

TEST_F(Installation, HostilePackagesInstallNothing) {
    struct Case {
        const char* what;
        std::string install_folder;
        std::string extra_operation; // put into the manifest's FileOperation
        const char* reason;
    } cases[] = {
        {"an install folder climbing out", "%CE1%\\..\\Windows", "", "leaves"},
        {"a file climbing out of the install folder", "%CE1%\\Tapdock",
         "<characteristic type=\"%InstallDir%\"><characteristic type=\"..\\..\\Windows\\"
         "tmail.exe\"><characteristic type=\"Extract\"><parm name=\"Source\" "
         "value=\"Tapdock.exe\"/></characteristic></characteristic></characteristic>",
         "no plain file name"},
        {"a folder outside the install folder", "%CE1%\\Tapdock",
         "<characteristic type=\"%CE2%\"><characteristic type=\"tmail.exe\"><characteristic "
         "type=\"Extract\"><parm name=\"Source\" value=\"Tapdock.exe\"/></characteristic>"
         "</characteristic></characteristic>",
         "outside the install folder"},
    };
    for (const auto& entry : cases) {
        // A new copy of the package for each case, so an operation put into one manifest doesn't
        // carry over to the next.
        FolderPackage package(entry.install_folder);
        // The first case is wrong by its install folder alone and leaves the operations as they
        // are.
        if (!entry.extra_operation.empty()) {
            std::string manifest = read_file(package.path() / "_setup.xml");
            std::string anchor = "<characteristic type=\"FileOperation\">";
            // Goes in directly behind the opening tag, ahead of the package's own operations. If
            // the tag weren't there the insertion would fall at a wrong place, so the anchor must
            // match the manifest's spelling.
            manifest.insert(manifest.find(anchor) + anchor.size(), entry.extra_operation);
            package.write("_setup.xml", manifest);
        }
        auto result = devsim({"install", package.path().string()});
        EXPECT_EQ(result.exit_code, 1) << entry.what;
        EXPECT_NE(result.err.find(entry.reason), std::string::npos)
            << entry.what << ": " << result.err;
        // The cases aim at the device's own tmail.exe, so its bytes are compared with the built
        // program after each one: an error message alone wouldn't prove that the file was left
        // untouched.
        EXPECT_EQ(read_file(host_path("\\Windows\\tmail.exe")),
                  read_file(build_folder() / "device-programs" / "tmail.exe"))
            << entry.what;
    }
    FolderPackage stray_shortcut("%CE1%\\Tapdock");
    std::string manifest = read_file(stray_shortcut.path() / "_setup.xml");
    // The closing quote is part of the text searched for, so only an attribute that ends with this
    // path matches. The file is still installed under its own name, but the shortcut now points at
    // one that the package doesn't contain.
    std::string target = "%InstallDir%\\TapdockSettings.exe\"";
    manifest.replace(manifest.find(target), target.size(), "%InstallDir%\\Missing.exe\"");
    stray_shortcut.write("_setup.xml", manifest);
    auto stray = devsim({"install", stray_shortcut.path().string()});
    EXPECT_EQ(stray.exit_code, 1);
    EXPECT_NE(stray.err.find("Missing.exe, which the package does not install"), std::string::npos)
        << stray.err;

    FolderPackage missing_file("%CE1%\\Tapdock");
    // The opposite case: the manifest is unchanged and names a file that is no longer in the
    // folder.
    fs::remove(missing_file.path() / "TapdockSettings.exe");
    auto result = devsim({"install", missing_file.path().string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("lacks TapdockSettings.exe"), std::string::npos) << result.err;
    expect_nothing_installed();
}

} // namespace
