// The settings dialog's menu on the device: Save writing the ten lines and restarting the
// launcher, Exit, the launcher command and its label, About, the popup by stylus and by keys,
// and saves that fail or are cut short, which leave the settings file whole.
#include "package_test.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mount.h>

namespace tapdock::testing {
namespace {

// Works the settings dialog's menu as a user would, by labels, keys and taps, and checks what each
// command does to the settings file, the launcher and the dialog. A command that asks or tells
// something opens a message box, which the test finds in the log and answers before going on.
// Tests of saving compare the whole file, so a line too many or too few shows up as well. For
// failed or interrupted saves the rule is that the file holds the complete old text or the
// complete new one, never a part.
constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";

constexpr int hold_parameters_field = 1034;
constexpr int tap_enabled_box = 1037;
constexpr int tap_path_field = 1031;

// Tap-and-hold starts the messaging program for an SMS; tap is off.
const std::string sms_settings = "1\n0\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-service \"SMS\"\n\n\n";

class SettingsMenu : public PackageTest {
  protected:
    // Chooses a path of labels and gives the message box it opened.
    Json choose_with_box(std::vector<std::string> labels) const {
        // Noted before the menu command, since the box may be in the log by the time that command
        // returns.
        std::uint64_t before = last_sequence();
        choose(std::move(labels));
        return wait_log("message-box", "", before);
    }
    // The labels are taken by value, so putting the command word in front doesn't change the
    // caller's list. A path is the soft key first, then the item, as in "Menu", "Save"; "Exit" is
    // a path by itself.
    void choose(std::vector<std::string> labels) const {
        labels.insert(labels.begin(), "menu");
        devsim_ok(labels);
    }
    void answer(const std::string& reply) const { devsim_ok({"answer", reply}); }
    void type_into(int id, const std::string& text) const {
        devsim_ok({"click", "Tapdock", std::to_string(id)});
        // By the usual command-line convention the two dashes end the options, so a text that
        // begins with a dash would still be taken as text.
        devsim_ok({"type", "--", text});
    }
    // Records no failure when the dialog is missing, so the caller decides whether that is an
    // error.
    bool dialog_open() const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "Dialog" && window["text"] == "Tapdock") {
                return true;
            }
        }
        return false;
    }
    // Gives a copy of the window's data as it is now; after a key or a tap it has to be fetched
    // again.
    std::optional<Json> open_popup() const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "MenuPopup") {
                return window;
            }
        }
        return std::nullopt;
    }
    // Empty when no popup is open, so comparing it with a list of labels also checks that there is
    // one.
    std::vector<std::string> popup_labels() const {
        std::vector<std::string> labels;
        if (auto popup = open_popup()) {
            for (const auto& item : (*popup)["menu_popup"]["items"]) {
                labels.push_back(item["text"]);
            }
        }
        return labels;
    }
    // A missing file reads as empty, which differs from each text these tests expect.
    std::string settings_file_contents() const {
        std::ifstream stream(host_path(settings_file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    }
    // Gives the whole log entries and not just process numbers, because the save test also needs
    // the start time and the parent.
    std::vector<Json> launcher_starts_after(std::uint64_t sequence) const {
        std::vector<Json> starts;
        for (const auto& entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > sequence && entry["event"] == "process-start" &&
                entry["path"] == launcher_path) {
                starts.push_back(entry);
            }
        }
        return starts;
    }
};

TEST_F(SettingsMenu, SaveWritesTheTenLinesAndRestartsTheLauncherOnTheNewSettings) {
    // The tap parameters' field lies under the soft keys until the dialog scrolls: it is filled
    // from the file.
    write_device_file(
        settings_file,
        "1\n0\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-service \"SMS\"\n\n-service \"MMS\"\n");
    int old_launcher = run_launcher();
    int settings = open_settings();
    type_into(hold_parameters_field, " -to \"42\"");
    // The tap flag is 0 in the file, so this click switches the group on, and its path field can
    // then be typed into.
    devsim_ok({"click", "Tapdock", std::to_string(tap_enabled_box)});
    type_into(tap_path_field, "\\Windows\\tmail.exe");

    std::uint64_t before = last_sequence();
    Json question = choose_with_box({"Menu", "Save"});
    EXPECT_EQ(question["text"], "Save settings?");
    EXPECT_EQ(question["caption"], "Confirm");
    EXPECT_EQ(question["style"], 0x40024);
    answer("yes");

    // The file is read right after this, so the save must be complete by the time the dialog
    // hides; the launcher is started only later.
    wait_log("window-hidden", "class=Dialog", before);
    EXPECT_EQ(settings_file_contents(),
              "1\n1\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-service \"SMS\" -to \"42\"\n"
              "\\Windows\\tmail.exe\n-service \"MMS\"\n");
    EXPECT_EQ(wait_exit(old_launcher), 0);
    // Fetched for its time stamp, from which the pause before the new start is measured.
    Json old_end = wait_log("process-end", "pid=" + std::to_string(old_launcher), before);
    EXPECT_EQ(wait_exit(settings), 0);

    // The new launcher is started by a program whose dialog, the owner it names, is gone.
    auto starts = launcher_starts_after(before);
    // Fatal, as the first entry is used below; exactly one start also rules out a second launcher.
    ASSERT_EQ(starts.size(), 1u);
    auto pause = starts[0]["time_ms"].get<long long>() - old_end["time_ms"].get<long long>();
    // The bound lies below 3000 because the measuring begins when the old launcher ends, a little
    // after it was told to stop. The upper bound leaves room for a slow machine.
    EXPECT_GE(pause, 2900) << "the new launcher comes about 3000 ms after the stop";
    EXPECT_LE(pause, 4500);
    EXPECT_EQ(starts[0]["parent"], settings);
    int new_launcher = starts[0]["pid"].get<int>();
    // The hold below needs the new launcher to be listening already, which it is only once it has
    // set its window procedure.
    wait_log("wndproc-set", "proc_pid=" + std::to_string(new_launcher), before);

    before = last_sequence();
    devsim_ok({"hold", "10", "10"});
    Json messaging = wait_log("process-start", "path=\\Windows\\tmail.exe", before);
    // The typed addition reaches the messaging program, so the new launcher has read the new file
    // and not the old settings.
    EXPECT_EQ(messaging["cmdline"], "-service \"SMS\" -to \"42\"");
}

TEST_F(SettingsMenu, SaveWritesFieldsAsTheyStandAndTheTapGroupOnlyWhenSwitchedOn) {
    // Tap-and-hold off with its fields filled, a path longer than a text value holds, an empty
    // number, and tap fields that show text while tap is off.
    const std::string long_path(300, 'a');
    write_device_file(settings_file,
                      "0\n0\n\n0\n54\n25\n" + long_path + "\n-p\n\\Windows\\tap.exe\n-tap\n");
    // Both flags are 0 here, so the fields are filled from the file but disabled.
    int settings = open_settings();
    // Trailing blanks, typed while the group is on, then the group switched off.
    devsim_ok({"click", "Tapdock", "1036"});
    // Typed while the group is on, as a disabled field takes no input. The field then holds "-p"
    // and two blanks.
    type_into(hold_parameters_field, "  ");
    devsim_ok({"click", "Tapdock", "1036"});

    choose_with_box({"Menu", "Save"});
    answer("yes");
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_EQ(settings_file_contents(),
              "0\n0\n\n0\n54\n25\n" + std::string(259, 'a') + "\n-p  \n\n\n");
}

TEST_F(SettingsMenu, AnsweringNoChangesNothingAndExitEndsWithZeroLeavingTheLauncher) {
    write_device_file(settings_file, sms_settings);
    int launcher = run_launcher();
    int settings = open_settings();
    // Makes the dialog differ from the file, so a save that happened in spite of the answer would
    // show in the contents.
    type_into(hold_parameters_field, " changed");
    std::uint64_t before = last_sequence();

    struct Case {
        const char* command;
        const char* question;
    };
    for (const Case& each :
         {Case{"Save", "Save settings?"}, Case{"Exit", "Quit without saving?"}}) {
        SCOPED_TRACE(each.command);
        // The conversion to std::string makes this a comparison of the text and not of two
        // pointers.
        Json question = each.command == std::string("Save") ? choose_with_box({"Menu", "Save"})
                                                            : choose_with_box({"Exit"});
        EXPECT_EQ(question["text"], each.question);
        EXPECT_EQ(question["style"], 0x40024);
        answer("no");
        EXPECT_TRUE(dialog_open());
        EXPECT_EQ(settings_file_contents(), sms_settings);
    }

    // Exit was declined once in the loop; asked again, it must still work.
    choose_with_box({"Exit"});
    answer("yes");
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_EQ(settings_file_contents(), sms_settings);
    EXPECT_EQ(process(launcher)["state"], "running");
    EXPECT_TRUE(launcher_starts_after(before).empty());
    // The save goes through a second file with this ending, and none may be left lying beside the
    // settings.
    EXPECT_FALSE(std::filesystem::exists(host_path(std::string(settings_file) + ".new")));
}

TEST_F(SettingsMenu, LauncherCommandFollowsTheStateSeenWhenThePopupOpened) {
    int settings = open_settings();
    std::uint64_t before = last_sequence();

    // Opens the popup and leaves it open; the next path, which begins with the same key, goes on
    // from there.
    choose({"Menu"});
    EXPECT_EQ(popup_labels(), (std::vector<std::string>{"Save", "Tapdock", "About"}));
    choose({"Menu", "Tapdock"});
    // Fatal, because the next line takes the first entry.
    ASSERT_EQ(launcher_starts_after(before).size(), 1u);
    int launcher = launcher_starts_after(before)[0]["pid"].get<int>();
    // The launcher's process exists before its event does. Opening the popup too early could still
    // show the label for no launcher.
    wait_object("Tapdock");

    choose({"Menu"});
    EXPECT_EQ(popup_labels(), (std::vector<std::string>{"Save", "Stop Launcher", "About"}));
    choose({"Menu", "Stop Launcher"});
    EXPECT_EQ(wait_exit(launcher), 0);

    // Opened while none runs; a launcher that starts meanwhile is not started again.
    choose({"Menu"});
    EXPECT_EQ(popup_labels(), (std::vector<std::string>{"Save", "Tapdock", "About"}));
    // Started while the popup is open, so the label on show is out of date when it is chosen
    // below.
    int outside = run_launcher();
    wait_object("Tapdock");
    // Noted after the outside launcher's start, which would otherwise be counted as one made by
    // the menu.
    std::uint64_t meanwhile = last_sequence();
    choose({"Menu", "Tapdock"});
    EXPECT_TRUE(launcher_starts_after(meanwhile).empty());
    EXPECT_EQ(process(outside)["state"], "running");
    EXPECT_TRUE(dialog_open());

    // Goes through the log of the whole test, so a label that showed for a moment in any of the
    // popups is found too.
    for (const auto& entry : log()) {
        if (entry["event"] == "menu-opened") {
            for (const auto& item : entry["items"]) {
                EXPECT_NE(item["text"], "Close Launcher");
            }
        }
    }
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(settings), 0);
}

TEST_F(SettingsMenu, PopupOpensByKeysMovesWithArrowsAndClosesOnATapBesideIt) {
    write_device_file(settings_file, sms_settings);
    open_settings();

    devsim_ok({"key", "right-soft"});
    ASSERT_TRUE(open_popup());
    // The first item is highlighted on opening; two presses of the down key take it from 0 to 2,
    // which is "About" in the order Save, Tapdock, About.
    EXPECT_EQ((*open_popup())["menu_popup"]["highlighted"], 0);
    devsim_ok({"key", "down"});
    devsim_ok({"key", "down"});
    EXPECT_EQ((*open_popup())["menu_popup"]["highlighted"], 2);
    std::uint64_t before = last_sequence();
    devsim_ok({"key", "enter"});
    Json about = wait_log("message-box", "", before);
    EXPECT_EQ(about["caption"], "About");
    answer("ok");

    choose({"Menu"});
    ASSERT_TRUE(open_popup());
    // Noted anew, because the About box from the first half would otherwise fail the loop below.
    before = last_sequence();
    devsim_ok({"tap", "120", "100"});
    EXPECT_FALSE(open_popup());
    Json closed = wait_log("menu-closed", "", before);
    // A popup closed by a tap beside it must report no command, as against one closed by a choice.
    EXPECT_TRUE(closed["command"].is_null());
    for (const auto& entry : log()) {
        EXPECT_FALSE(entry["seq"].get<std::uint64_t>() > before && entry["event"] == "message-box");
    }
    EXPECT_TRUE(dialog_open());
}

TEST_F(SettingsMenu, MenuCommandNamesTheLabelsThereAreWhenOneIsMissing) {
    open_settings();
    // Called without the check for success that devsim_ok makes, since an exit code of 1 is what
    // is expected here.
    auto missing_key = devsim({"menu", "Nope"});
    EXPECT_EQ(missing_key.exit_code, 1);
    EXPECT_NE(missing_key.err.find("\"Exit\", \"Menu\""), std::string::npos) << missing_key.err;
    // The soft key is found and opens the popup before the missing item ends the command, which is
    // why the popup is open afterwards.
    auto missing_item = devsim({"menu", "Menu", "Nope"});
    EXPECT_EQ(missing_item.exit_code, 1);
    EXPECT_NE(missing_item.err.find("\"Save\", \"Tapdock\", \"About\""), std::string::npos)
        << missing_item.err;
    // The popup is still open, and a path through it goes on from there.
    ASSERT_TRUE(open_popup());
    EXPECT_EQ(choose_with_box({"Menu", "About"})["caption"], "About");
    answer("ok");
}

TEST_F(SettingsMenu, SaveThatCannotWriteLeavesTheOldFileTheDialogAndTheLauncher) {
    // A fault of the device's storage, or none: the file replaced by a folder.
    struct Case {
        const char* name;
        // Null means that no fault is set and the test puts a folder in the file's place itself.
        const char* fault;
    };
    const Case cases[] = {
        {"folder not writable", "read-only"},
        {"disk full", "disk-full"},
        {"file replaced by a folder", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Clears the path whether it holds a file, a folder or nothing, so the rows may stand in
        // any order.
        std::filesystem::remove_all(host_path(settings_file));
        write_device_file(settings_file, sms_settings);
        int launcher = run_launcher();
        int settings = open_settings();
        type_into(hold_parameters_field, " changed");
        // The obstacle is put up only after the dialog has read the file and taken the typing, so
        // the save is the first to meet it.
        if (each.fault != nullptr) {
            devsim_ok({"fault", each.fault});
        } else {
            // The file has to go first, as a folder can't be created where a file stands.
            std::filesystem::remove(host_path(settings_file));
            std::filesystem::create_directory(host_path(settings_file));
        }
        std::uint64_t before = last_sequence();

        Json question = choose_with_box({"Menu", "Save"});
        answer("yes");
        // Searched from the question's own number: the question is a message box too, and a search
        // from before the menu command would find it again.
        Json error = wait_log("message-box", "", question["seq"].get<std::uint64_t>());
        EXPECT_EQ(error["text"], "The settings could not be saved.");
        answer("ok");

        EXPECT_TRUE(dialog_open());
        if (each.fault == nullptr) {
            // The folder must still be there: the save may not clear away what it can't replace.
            EXPECT_TRUE(std::filesystem::is_directory(host_path(settings_file)));
        } else {
            EXPECT_EQ(settings_file_contents(), sms_settings);
        }
        EXPECT_FALSE(std::filesystem::exists(host_path(std::string(settings_file) + ".new")));
        devsim_ok({"close", "Tapdock"});
        EXPECT_EQ(wait_exit(settings), 0);
        EXPECT_EQ(process(launcher)["state"], "running");
        EXPECT_TRUE(launcher_starts_after(before).empty()) << "no restart after a failed save";
        // Ends the launcher through its event, so that the next round can start one of its own.
        devsim_ok({"signal", "Tapdock"});
        EXPECT_EQ(wait_exit(launcher), 0);
    }
}

// The program's folder on a real file system of 1 MiB, filled up: the disk full as it is, where
// the test may mount one (as root, or with CAP_SYS_ADMIN).
class SettingsMenuOnFullStorage : public SettingsMenu {
  protected:
    void prepare() override {
        folder_of_programs = host_path("\\Program Files\\Tapdock");
        std::filesystem::path aside = root_ / "programs-aside";
        std::filesystem::rename(folder_of_programs, aside);
        std::filesystem::create_directory(folder_of_programs);
        // Room for the two programs and a little more, whatever the build makes them weigh.
        std::uintmax_t room = 256 * 1024;
        for (const char* program : {"Tapdock.exe", "TapdockSettings.exe"}) {
            room += std::filesystem::file_size(aside / program);
        }
        std::string size = "size=" + std::to_string(room);
        if (mount("tapdock-small", folder_of_programs.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            std::filesystem::remove(folder_of_programs);
            std::filesystem::rename(aside, folder_of_programs);
            GTEST_SKIP() << "mounting a small file system needs CAP_SYS_ADMIN";
        }
        mounted = true;
        for (const char* program : {"Tapdock.exe", "TapdockSettings.exe"}) {
            std::filesystem::copy_file(aside / program, folder_of_programs / program);
        }
    }
    void TearDown() override {
        if (mounted) {
            umount2(folder_of_programs.c_str(), MNT_DETACH);
        }
        SettingsMenu::TearDown();
    }
    // Fills what is left of the file system.
    void fill_up() const {
        std::ofstream filler(folder_of_programs / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }

    std::filesystem::path folder_of_programs;
    bool mounted = false;
};

TEST_F(SettingsMenuOnFullStorage, SaveOnAFullDiskLeavesTheOldFileAndTheDialog) {
    write_device_file(settings_file, sms_settings);
    // Comes after the settings file is written, as that file needs room as well and must be whole
    // before the save is tried.
    fill_up();
    int settings = open_settings();
    type_into(hold_parameters_field, " changed");
    std::uint64_t before = last_sequence();
    Json question = choose_with_box({"Menu", "Save"});
    answer("yes");
    Json error = wait_log("message-box", "", question["seq"].get<std::uint64_t>());
    EXPECT_EQ(error["text"], "The settings could not be saved.");
    answer("ok");
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(settings_file_contents(), sms_settings);
    EXPECT_FALSE(std::filesystem::exists(host_path(std::string(settings_file) + ".new")));
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_TRUE(launcher_starts_after(before).empty());
}

TEST_F(SettingsMenu, KilledInTheMiddleOfASaveLeavesTheOldOrTheNewFileWhole) {
    const std::string new_settings =
        "1\n0\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-service \"SMS\" x\n\n\n";
    struct Case {
        const char* name;
        // When true, the write stops partway and the old text must be left; when false, the save
        // is complete and the new text must be.
        bool stall_while_writing; // else killed in the pause after the save
        std::string left;
    };
    for (const Case& each :
         {Case{"while writing", true, sms_settings}, Case{"after the save", false, new_settings}}) {
        SCOPED_TRACE(each.name);
        // Puts the old text back, as a round that ends after a complete save leaves the new one.
        write_device_file(settings_file, sms_settings);
        int settings = open_settings();
        type_into(hold_parameters_field, " x");
        if (each.stall_while_writing) {
            devsim_ok({"fault", "stall-write"});
        }
        std::uint64_t before = last_sequence();
        choose_with_box({"Menu", "Save"});
        answer("yes");
        if (each.stall_while_writing) {
            Json stalled = wait_log("fault", "what=stall-write", before);
            // More than 0 and less than the whole: the kill really falls in the middle of writing,
            // not before or after it.
            EXPECT_GT(stalled["bytes"].get<int>(), 0) << "the new file is torn";
            EXPECT_LT(stalled["bytes"].get<int>(), stalled["of"].get<int>());
        } else {
            wait_log("window-hidden", "class=Dialog", before);
        }
        // SIGKILL can't be caught, so the program gets no chance to tidy up or finish the file.
        ASSERT_EQ(kill(settings, SIGKILL), 0);
        // The file is read only once the process is gone. The exit code isn't checked, as the kill
        // decides it.
        wait_exit(settings);
        EXPECT_EQ(settings_file_contents(), each.left);
    }
}

TEST_F(SettingsMenu, AboutShowsTheNameAndVersionAndChangesNothing) {
    write_device_file(settings_file, sms_settings);
    int settings = open_settings();
    std::uint64_t before = last_sequence();
    Json about = choose_with_box({"Menu", "About"});
    std::string text = about["text"];
    EXPECT_EQ(text.substr(0, text.find('\n')), "Tapdock 2.5");
    // Two line breaks make three lines; the name and version checked above are the first.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_EQ(about["caption"], "About");
    EXPECT_EQ(about["style"], 0);
    answer("ok");
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(settings_file_contents(), sms_settings);
    devsim_ok({"close", "Tapdock"});
    EXPECT_EQ(wait_exit(settings), 0);
    EXPECT_TRUE(launcher_starts_after(before).empty());
}

} // namespace
} // namespace tapdock::testing
