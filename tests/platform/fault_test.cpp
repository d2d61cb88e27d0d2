// The launcher, the settings program and the shell killed outright at chosen moments (hooked,
// with a message box open, in the middle of a save), some of them at a random point of a
// stretch: the device goes on working. The taskbar answers, nothing
// of the killed process remains (host process, windows, procedures on other windows, named
// objects), and the settings file is as it was written.
#include "package_test.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

namespace tapdock::testing {
namespace {

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
// The launcher's hot rectangle is the Start button; a tap there warns, since no tap program is
// set.
const std::string warning_settings =
    "0\n1\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service HOLD\n\n\n";
constexpr int tap_browse = 1033; // in the enabled tap group

class KilledProgram;

struct Fault {
    const char* name;
    // Brings the program to be killed to its moment and gives its pid; a moment that is a
    // stretch of time draws its point in it from the random numbers.
    std::function<int(const KilledProgram&, std::mt19937&)> bring_to_moment;
    // The named objects the killed program held, which must go with it.
    std::vector<std::string> objects;
    bool kills_the_shell = false;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class KilledProgram : public PackageTest, public ::testing::WithParamInterface<Fault> {
  public:
    // For the table's moments.
    using DeviceTest::devsim_ok;
    using DeviceTest::last_sequence;
    using DeviceTest::launcher_path;
    using DeviceTest::open_settings;
    using DeviceTest::run;
    using DeviceTest::run_launcher;
    using DeviceTest::settings_program;
    using DeviceTest::shell_pid;
    using DeviceTest::wait_log;

    void prepare() override { write_device_file(settings_file, warning_settings); }

    static void pause_up_to(std::mt19937& random, int microseconds) {
        std::uniform_int_distribution<int> spread(0, microseconds);
        std::this_thread::sleep_for(std::chrono::microseconds(spread(random)));
    }
    // The launcher's warning for a tap on the Start button, shown from inside its hook while the
    // shell waits for the hook's answer.
    int launcher_warning() const {
        int launcher = run_launcher();
        std::uint64_t before = last_sequence();
        devsim_ok({"tap", "10", "10"});
        wait_log("message-box", "", before);
        return launcher;
    }
    std::string settings_file_contents() const {
        std::ifstream stream(host_path(settings_file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    }

    // Nothing of the process is left in the window tree: no window of it, no procedure of it.
    static void expect_no_window_of(const Json& windows, int pid) {
        for (const auto& window : windows) {
            EXPECT_NE(window["pid"], pid) << window.dump();
            EXPECT_NE(window["proc_pid"], pid) << window.dump();
            expect_no_window_of(window["children"], pid);
        }
    }
};

const Fault faults[] = {
    {"LauncherWhileHooked",
     [](const KilledProgram& test, std::mt19937& random) {
         int launcher = test.run_launcher();
         KilledProgram::pause_up_to(random, 10000);
         return launcher;
     },
     {"Tapdock"}},
    {"LauncherStarting",
     [](const KilledProgram& test, std::mt19937& random) {
         int launcher = test.run(KilledProgram::launcher_path);
         KilledProgram::pause_up_to(random, 30000);
         return launcher;
     },
     {"Tapdock"}},
    {"LauncherWithItsWarningOpen",
     [](const KilledProgram& test, std::mt19937&) { return test.launcher_warning(); },
     {"Tapdock"}},
    {"SettingsStarting",
     [](const KilledProgram& test, std::mt19937& random) {
         int settings = test.run(KilledProgram::settings_program);
         KilledProgram::pause_up_to(random, 40000);
         return settings;
     },
     {"TapdockSettings"}},
    {"SettingsWithItsDialogOpen",
     [](const KilledProgram& test, std::mt19937& random) {
         int settings = test.open_settings();
         KilledProgram::pause_up_to(random, 10000);
         return settings;
     },
     {"TapdockSettings"}},
    {"SettingsWithAMessageBoxOpen",
     [](const KilledProgram& test, std::mt19937&) {
         int settings = test.open_settings();
         test.devsim_ok({"fault", "menu-bar"});
         std::uint64_t before = test.last_sequence();
         test.devsim_ok({"click", "Tapdock", std::to_string(tap_browse)});
         test.wait_log("message-box", "", before);
         return settings;
     },
     {"TapdockSettings"}},
    {"SettingsInTheMiddleOfASave",
     [](const KilledProgram& test, std::mt19937&) {
         int settings = test.open_settings();
         // The save's first write stops halfway, with the new file beside the old one torn.
         test.devsim_ok({"fault", "stall-write"});
         std::uint64_t before = test.last_sequence();
         test.devsim_ok({"menu", "Menu", "Save"});
         test.devsim_ok({"answer", "yes"});
         test.wait_log("fault", "what=stall-write", before);
         return settings;
     },
     {"TapdockSettings"}},
    {"ShellWithTheLauncherHooked",
     [](const KilledProgram& test, std::mt19937& random) {
         test.run_launcher();
         KilledProgram::pause_up_to(random, 10000);
         return test.shell_pid();
     },
     {},
     true},
    {"ShellWaitingOnTheLauncherWarning",
     [](const KilledProgram& test, std::mt19937&) {
         test.launcher_warning();
         return test.shell_pid();
     },
     {},
     true},
};

TEST_P(KilledProgram, LeavesAWorkingDevice) {
    const Fault& fault = GetParam();
    std::random_device entropy;
    unsigned seed = entropy();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int victim = fault.bring_to_moment(*this, random);
    ASSERT_GT(victim, 0);
    ASSERT_EQ(kill(victim, SIGKILL), 0);

    wait_exit(victim);
    EXPECT_TRUE(wait_until_ended({victim}, 5)) << "the host process is gone";
    EXPECT_EQ(process(victim)["state"], "ended");
    expect_no_window_of(query("windows"), victim);
    for (const auto& name : fault.objects) {
        EXPECT_FALSE(named_event(name)) << name;
    }
    if (fault.kills_the_shell) {
        devsim_ok({"shell", "start"});
        wait_window("HHTaskBar");
    }
    std::uint64_t before = last_sequence();
    devsim_ok({"send", std::to_string(taskbar()), "0x8123", "0", "0"});
    wait_log("taskbar-message", "msg=33059", before);
    Json owner = taskbar_procedure_owner();
    EXPECT_NE(owner, victim);
    EXPECT_TRUE(owner.is_number() && process_exists(owner.get<int>()))
        << "the taskbar runs a live procedure, not " << owner.dump();
    EXPECT_EQ(settings_file_contents(), warning_settings);
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledProgram, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tapdock::testing
