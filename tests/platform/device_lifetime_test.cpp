// The device's lifetimes under faults: a program that stops answering the tool, two starts of
// one device at once, and device programs when their server is killed.
#include "device_fixture.h"

#include <csignal>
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
        {"tap", "50", "80"},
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

// A server killed outright takes every device program with it, whatever each is doing: blocked
// outside the platform, waiting in it, or running the shell's loop.
TEST_F(ProgramLifetime, ProgramsEndWithAKilledServer) {
    install_package();
    std::uint64_t before = last_sequence();
    int stuck = run(probe_path, "stuck");
    wait_log("probe-stuck", "", before);
    int launcher = run_launcher();
    int shell = shell_pid();
    int server = query("status")["server_pid"].get<int>();
    ASSERT_TRUE(process_exists(stuck));
    ASSERT_EQ(kill(server, SIGKILL), 0);
    EXPECT_TRUE(wait_until_ended({server, stuck, launcher, shell}, 5));
    for (int pid : {stuck, launcher, shell}) {
        EXPECT_FALSE(process_exists(pid)) << "device process " << pid << " outlived its server";
        if (process_exists(pid)) {
            kill(pid, SIGKILL);
        }
    }
    // The device starts again on the same root.
    devsim_ok({"start"});
    devsim_ok({"send", std::to_string(taskbar()), "0", "0", "0"});
}

// Two starts of one device at once bring up one server, which both commands report running
// and one stop ends.
TEST(ServerLock, TwoStartsAtOnceBringUpOneServer) {
    TemporaryFolder folder("tapdock-lock");
    std::string root = (folder.path() / "device").string();
    std::vector<std::string> start = {devsim_path().string(), "--root", root, "start"};
    for (int round = 0; round < 3; ++round) {
        CommandResult first, second;
        std::thread other([&] { second = run_command(start); });
        first = run_command(start);
        other.join();
        EXPECT_EQ(first.exit_code, 0) << first.err;
        EXPECT_EQ(second.exit_code, 0) << second.err;
        auto servers = processes_running(start);
        auto status = run_command({devsim_path().string(), "--root", root, "status", "--json"});
        ASSERT_EQ(status.exit_code, 0) << status.err;
        int reached = Json::parse(status.out)["server_pid"].get<int>();
        EXPECT_EQ(servers, std::vector<int>{reached}) << "round " << round;
        auto stopped = run_command({devsim_path().string(), "--root", root, "stop"});
        EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
        EXPECT_TRUE(wait_until_ended(servers, 5)) << "round " << round;
        for (int pid : processes_running(start)) {
            kill(pid, SIGKILL); // a server no command reaches, so that the next round is fresh
        }
    }
}

} // namespace
} // namespace tapdock::testing
