// Tapdock as a user knows it on the device, installed from its CAB archive: the launcher back
// after a reset and after a stop and start, the settings program in the Start menu, nothing left
// running after its removal, an installation over an installed Tapdock, and a removal in the
// middle of a save's restart of the launcher.
#include "device_fixture.h"

#include <algorithm>

namespace {

using namespace tapdock::testing;
namespace fs = std::filesystem;

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr const char* menu_shortcut = "\\Windows\\Start Menu\\Programs\\Tapdock.lnk";
constexpr const char* startup_shortcut = "\\Windows\\StartUp\\Tapdock.lnk";
// The hold's program and parameters the installation's default settings give.
constexpr const char* sms_parameters = "-service \"SMS\" -to \"\" -body \"\"";

class TapdockOnTheDevice : public DeviceTest {
  protected:
    // Installs the built CAB, "Ok" in its display type dialog; gives the launcher's pid once it
    // has hooked the taskbar.
    int install_cab() const {
        std::uint64_t before = last_sequence();
        std::string out = devsim_ok({"install", (build_folder() / "Tapdock.cab").string()});
        int installer = std::stoi(out);
        wait_log("window-shown", "class=Dialog", before);
        devsim_ok({"key", "right-soft"});
        EXPECT_EQ(wait_exit(installer, 30), 0);
        return launcher_after(before);
    }

    // The launcher started after `after`, once it has hooked the taskbar.
    int launcher_after(std::uint64_t after) const {
        Json start = wait_log("process-start", std::string("path=") + launcher_path, after);
        if (!start.is_object()) {
            return 0;
        }
        int pid = start["pid"];
        wait_log("wndproc-set", "by_pid=" + std::to_string(pid), after);
        return pid;
    }

    // The running processes whose device path is the file's.
    std::vector<int> running(const std::string& path) const {
        std::vector<int> pids;
        for (const auto& process : query("ps")) {
            if (process["path"] == path && process["state"] == "running") {
                pids.push_back(process["pid"]);
            }
        }
        return pids;
    }

    // A hold on the Start button: the program it starts, as the log shows its start.
    Json hold_on_start() const {
        std::uint64_t before = last_sequence();
        devsim_ok({"hold", "10", "10"});
        return wait_log("process-start", "path=\\Windows\\tmail.exe", before);
    }

    std::vector<Json> installer_states(std::uint64_t after) const {
        std::vector<Json> states;
        for (const auto& entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > after && entry["event"] == "installer") {
                states.push_back(entry);
            }
        }
        return states;
    }
};

TEST_F(TapdockOnTheDevice, TheLauncherComesBackAfterAResetAndAfterAStopAndStart) {
    install_cab();
    EXPECT_TRUE(fs::exists(host_path(startup_shortcut)));
    for (const char* restart : {"reboot", "stop"}) {
        std::uint64_t before = last_sequence();
        devsim_ok({restart});
        if (std::string(restart) == "stop") {
            before = 0; // a started device's log begins anew
            devsim_ok({"start"});
        }
        int launcher = launcher_after(before);
        ASSERT_NE(launcher, 0) << restart;
        EXPECT_EQ(running(launcher_path), std::vector<int>{launcher}) << restart;
        EXPECT_EQ(hold_on_start()["cmdline"], sms_parameters) << restart;
    }
}

TEST_F(TapdockOnTheDevice, TheStartMenuShowsTapdockAndATapOnItOpensTheSettings) {
    install_cab();
    std::uint64_t before = last_sequence();
    devsim_ok({"tap", "10", "10"});
    wait_log("start-menu-shown", "", before);
    auto menu = top_level_window("StartMenu");
    ASSERT_TRUE(menu.has_value());
    const Json* tapdock = nullptr;
    for (const auto& row : (*menu)["children"]) {
        if (row["text"] == "Tapdock") {
            tapdock = &row;
        }
    }
    ASSERT_NE(tapdock, nullptr) << menu->dump();
    const Json& rect = (*tapdock)["rect"];
    before = last_sequence();
    devsim_ok({"tap", std::to_string((rect[0].get<int>() + rect[2].get<int>()) / 2),
               std::to_string((rect[1].get<int>() + rect[3].get<int>()) / 2)});
    wait_log("process-start", std::string("path=") + settings_program, before);
    Json shown = wait_log("window-shown", "class=Dialog", before);
    EXPECT_EQ(shown["text"], "Tapdock");
}

TEST_F(TapdockOnTheDevice, TheRemovalTakesBothShortcutsAndAfterAResetNothingOfTapdockRuns) {
    install_cab();
    std::string out = devsim_ok({"uninstall", "Tapdock"});
    EXPECT_EQ(wait_exit(std::stoi(out), 20), 0);
    EXPECT_FALSE(fs::exists(host_path(menu_shortcut)));
    EXPECT_FALSE(fs::exists(host_path(startup_shortcut)));
    EXPECT_TRUE(fs::is_directory(host_path("\\Windows\\StartUp"))) << "the device's folders stay";
    devsim_ok({"reboot"});
    std::vector<std::string> running_paths;
    for (const auto& process : query("ps")) {
        if (process["state"] == "running") {
            running_paths.push_back(process["path"]);
        }
    }
    EXPECT_EQ(running_paths, std::vector<std::string>{"\\Windows\\shell32.exe"});
}

TEST_F(TapdockOnTheDevice, InstallingAgainRemovesTheInstalledTapdockFirst) {
    int old_launcher = install_cab();
    // A tap program and another hold, as the settings program would save them.
    write_device_file(settings_file,
                      "1\n1\n0\n0\n54\n25\n\\Windows\\tmail.exe\n-old-hold\n\\Windows\\tmail.exe\n"
                      "-old-tap\n");
    devsim_ok({"signal", "Tapdock"});
    EXPECT_EQ(wait_exit(old_launcher), 0);
    old_launcher = run_launcher();
    EXPECT_EQ(hold_on_start()["cmdline"], "-old-hold");

    std::uint64_t before = last_sequence();
    int new_launcher = install_cab();
    EXPECT_EQ(running(launcher_path), std::vector<int>{new_launcher}) << "exactly one launcher";
    Json old_end = wait_log("process-end", "pid=" + std::to_string(old_launcher), before);
    EXPECT_EQ(old_end["exit_code"], 0) << "the removal's Uninstall_Init stopped it";
    std::vector<std::string> states;
    for (const auto& entry : installer_states(before)) {
        states.push_back(entry["action"].get<std::string>() + " " +
                         entry["state"].get<std::string>());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"uninstall started", "uninstall finished",
                                                "install started", "install finished"}));
    std::vector<std::string> hooks;
    for (const auto& entry : log()) {
        if (entry["seq"].get<std::uint64_t>() > before && entry["event"] == "setup-call") {
            hooks.push_back(entry["hook"]);
        }
    }
    EXPECT_EQ(hooks, (std::vector<std::string>{"Uninstall_Init", "Uninstall_Exit", "Install_Init",
                                               "Install_Exit"}));
    Json removing = wait_log("window-shown", "class=Installer", before);
    EXPECT_EQ(removing["text"], "Removing the installed Tapdock before installing it again");
    EXPECT_EQ(hold_on_start()["cmdline"], sms_parameters) << "the new default settings";
    EXPECT_TRUE(fs::exists(host_path(menu_shortcut)));
    EXPECT_TRUE(fs::exists(host_path(startup_shortcut)));
}

// The settings program saves, stops the launcher and starts it again 3 seconds later; the
// removal comes within that pause. Whichever way the two meet, no launcher runs from a file
// that is gone: the removal's own 3-second pause in Uninstall_Init lets the restart come first,
// and the restarted launcher's file then stays and is reported.
TEST_F(TapdockOnTheDevice, ARemovalDuringTheSavesPauseLeavesNoLauncherWithoutItsFile) {
    int launcher = install_cab();
    int settings = open_settings();
    std::uint64_t before = last_sequence();
    devsim_ok({"menu", "Menu", "Save"});
    wait_log("message-box", "", before);
    devsim_ok({"answer", "yes"});
    wait_log("process-end", "pid=" + std::to_string(launcher), before);
    std::string out = devsim_ok({"uninstall", "Tapdock"});
    int remover = std::stoi(out);

    Json finished = wait_log("installer", "state=finished", before, 20);
    ASSERT_TRUE(finished.is_object());
    std::vector<std::string> not_removed = finished["not_removed"];
    if (!not_removed.empty()) {
        Json told = wait_log("message-box", "", finished["seq"].get<std::uint64_t>());
        for (const auto& file : not_removed) {
            EXPECT_NE(told["text"].get<std::string>().find(file), std::string::npos) << file;
        }
        devsim_ok({"answer", "ok"});
    }
    EXPECT_EQ(wait_exit(remover, 20), 0);
    EXPECT_EQ(wait_exit(settings, 20), 0) << "the settings program's restart is over";

    std::vector<int> launchers = running(launcher_path);
    bool kept =
        std::find(not_removed.begin(), not_removed.end(), launcher_path) != not_removed.end();
    if (launchers.empty()) {
        std::cout << "[ outcome  ] the restart came after the removal: no launcher runs\n";
        EXPECT_FALSE(kept);
    } else {
        std::cout << "[ outcome  ] the restart came first: its launcher's file stayed and was "
                     "reported\n";
        EXPECT_EQ(launchers.size(), 1u);
        EXPECT_TRUE(kept) << "the removal reports the launcher's file it could not remove";
        EXPECT_TRUE(fs::exists(host_path(launcher_path)));
    }
    for (const auto& file : not_removed) {
        EXPECT_TRUE(fs::exists(host_path(file))) << file;
    }
    EXPECT_FALSE(fs::exists(host_path(menu_shortcut)));
    EXPECT_FALSE(fs::exists(host_path(startup_shortcut)));
}

} // namespace
