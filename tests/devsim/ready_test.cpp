// One meaning of ready: `wait window` answers once a window shows (visible, its activation
// handled), `wait idle` also while a program waits in a message box opened by one of its window
// procedures, and the README's "Driving a device" lines hold one after the other with nothing
// between them, on new devices and on reinstalls.
#include "device_fixture.h"

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";

using Ready = DeviceTest;

TEST_F(Ready, AWindowWaitedForAnswersOnceItShowsNotWhileItExistsHidden) {
    install_package();
    std::uint64_t before = last_sequence();
    int probe = run(probe_path, std::string("shown-later ready-show"));
    wait_log("probe-hidden", "", before);
    ASSERT_TRUE(top_level_window("ProbeWindow")) << "the hidden window exists";
    auto hidden = devsim({"wait", "window", "Shown Later", "--timeout", "1"});
    EXPECT_EQ(hidden.exit_code, 1) << hidden.out;
    EXPECT_NE(hidden.err.find("to show"), std::string::npos) << hidden.err;
    devsim_ok({"signal", "ready-show"});
    Json shown = Json::parse(devsim_ok({"wait", "window", "Shown Later"}));
    EXPECT_EQ(shown["visible"], true) << shown;
    // Shown once its activation has been handled: the focus has moved onto it.
    EXPECT_EQ(shown["focused"], true) << shown;
    devsim_ok({"signal", "ready-show"});
    EXPECT_EQ(wait_exit(probe), 0);
}

TEST_F(Ready, TheDeviceIsIdleWhileAProcedureWaitsInAMessageBox) {
    install_package();
    int settings = open_settings();
    devsim_ok({"wait", "window", "Tapdock"});
    devsim_ok({"menu", "Menu", "Save"}); // the dialog's procedure asks "Save settings?"
    Json box = Json::parse(devsim_ok({"wait", "window", "Save settings?"}));
    EXPECT_EQ(box["visible"], true) << box;
    devsim_ok({"wait", "idle"});
    devsim_ok({"answer", "yes"});
    devsim_ok({"wait", "idle"});
    EXPECT_EQ(wait_exit(settings), 0) << "saved, the settings program ends";
    EXPECT_TRUE(fs::is_regular_file(host_path(settings_file)));
}

// The README's lines from `start` to `menu Menu Save`, each expected to succeed as it comes:
// twice on an erased device, then twice more on the same device, stopped and started again with
// Tapdock on it, which the installer removes before it installs it again.
TEST_F(Ready, TheReadmeLinesHoldOneAfterTheOtherOnNewDevicesAndReinstalls) {
    const std::string cabinet = (build_folder() / "Tapdock.cab").string();
    for (int pass = 1; pass <= 4; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        devsim_ok({"stop"});
        if (pass <= 2) {
            devsim_ok({"erase"});
        }
        devsim_ok({"start"});
        int installer = std::stoi(devsim_ok({"install", cabinet}));
        devsim_ok({"key", "right-soft"});
        ASSERT_EQ(wait_exit(installer), 0);
        devsim_ok({"hold", "10", "10"});
        devsim_ok({"windows"});
        int messaging = std::stoi(
            devsim_ok({"run", "\\Windows\\tmail.exe", "-service", "SMS", "-to", "John Smith"}));
        devsim_ok({"kill", std::to_string(messaging)});
        devsim_ok({"run", settings_program});
        devsim_ok({"menu", "Menu", "Save"});
        devsim_ok({"answer", "yes"});
    }
}

} // namespace
} // namespace tapdock::testing
