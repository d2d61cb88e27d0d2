// The device's lifetimes under faults: a program that stops answering the tool, two starts of
// one device at once, and device programs when their server is killed.
#include "device_fixture.h"

#include <csignal>
#include <fstream>
#include <thread>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

using ProgramLifetime = DeviceTest;

// Every tool command that waits on a program gives up on one that has stopped answering, and
// says which program it was.
TEST_F(ProgramLifetime, ToolCommandsNameTheProgramThatStoppedAnswering) {
    install_package();
    std::uint64_t before = last_sequence();
    int probe = run(probe_path, "stuck");
    wait_log("probe-stuck", "", before);
    auto window = top_level_window("ProbeWindow");
    ASSERT_TRUE(window);
    std::string handle = std::to_string((*window)["hwnd"].get<std::uint64_t>());
    std::vector<std::string> commands[] = {
        {"send", handle, "0x8001", "0", "0"},
        {"close", "Stuck"},
        {"type", "x"},
    };
    std::string named =
        "\\Program Files\\Tapdock\\probe.exe (pid " + std::to_string(probe) + ") did not answer";
    for (const auto& command : commands) {
        auto result = devsim(command);
        EXPECT_EQ(result.exit_code, 1) << command[0];
        EXPECT_NE(result.err.find(named), std::string::npos) << command[0] << ": " << result.err;
    }
    // The device goes on: the taskbar still answers.
    devsim_ok({"send", std::to_string(taskbar()), "0", "0", "0"});
}

} // namespace
} // namespace tapdock::testing
