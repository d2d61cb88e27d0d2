// devsim push: host files onto the device without the installer, into a folder or as a file,
// a folder's whole tree, an older copy replaced.
#include "device_fixture.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tapdock::testing;
namespace fs = std::filesystem;

class Push : public DeviceTest {
  protected:
    std::string device_file(const std::string& device_path) const {
        std::ifstream input(host_path(device_path), std::ios::binary);
        std::stringstream bytes;
        bytes << input.rdbuf();
        return bytes.str();
    }
    TemporaryFolder host_{"tapdock-push"};
};

TEST_F(Push, AFileGoesIntoAFolderOrBecomesTheNamedFile) {
    fs::path note = host_.path() / "note.txt";
    std::ofstream(note) << "first";
    struct Case {
        const char* target;
        const char* written;
    } cases[] = {
        {"\\Temp\\", "\\Temp\\note.txt"},
        {"\\My Documents", "\\My Documents\\note.txt"},
        {"\\My Documents\\renamed.txt", "\\My Documents\\renamed.txt"},
        {"\\New\\Deeper\\note.txt", "\\New\\Deeper\\note.txt"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(devsim_ok({"push", note.string(), entry.target}),
                  entry.written + std::string("\n"))
            << entry.target;
        EXPECT_EQ(device_file(entry.written), "first") << entry.target;
    }
    std::ofstream(note, std::ios::trunc) << "second";
    devsim_ok({"push", note.string(), "\\Temp"});
    EXPECT_EQ(device_file("\\Temp\\note.txt"), "second") << "the older copy is replaced";
}

TEST_F(Push, AFolderBringsItsWholeTree) {
    fs::create_directories(host_.path() / "tree" / "inner");
    std::ofstream(host_.path() / "tree" / "top.txt") << "top";
    std::ofstream(host_.path() / "tree" / "inner" / "deep.txt") << "deep";
    std::string out = devsim_ok({"push", (host_.path() / "tree").string(), "\\Temp\\Tree"});
    EXPECT_NE(out.find("\\Temp\\Tree\\top.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\\Temp\\Tree\\inner\\deep.txt\n"), std::string::npos) << out;
    EXPECT_EQ(device_file("\\Temp\\Tree\\top.txt"), "top");
    EXPECT_EQ(device_file("\\Temp\\Tree\\inner\\deep.txt"), "deep");
}

// Only regular files and folders are read: a FIFO, which would keep push waiting, a device node,
// which would give bytes without end, and a file that holds more than its size said (as /proc's
// do) are refused, for push and for install alike, and nothing of them is left on the device.
TEST_F(Push, WhatIsNoRegularFileIsRefused) {
    fs::path fifo = host_.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path fifo_cab = host_.path() / "pipe.cab";
    ASSERT_EQ(mkfifo(fifo_cab.c_str(), 0600), 0);
    fs::path holding = host_.path() / "holding";
    fs::create_directories(holding);
    std::ofstream(holding / "fine.txt") << "fine";
    ASSERT_EQ(mkfifo((holding / "pipe").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> command;
        const char* reason;
    } cases[] = {
        {{"push", fifo.string(), "\\Temp\\pipe"}, "is neither a file nor a folder"},
        {{"install", fifo_cab.string()}, "is neither a file nor a folder"},
        {{"push", "/dev/zero", "\\Temp\\zero"}, "is neither a file nor a folder"},
        {{"push", holding.string(), "\\Temp\\holding"}, "which is neither a file nor a folder"},
        {{"push", "/proc/self/status", "\\Temp\\status"}, "grew past its 0 bytes"},
    };
    for (const auto& entry : cases) {
        std::vector<std::string> command = {"/usr/bin/timeout", "10", devsim_path().string(),
                                            "--root", root_.string()};
        command.insert(command.end(), entry.command.begin(), entry.command.end());
        auto result = run_command(command);
        EXPECT_EQ(result.exit_code, 1) << entry.command[1] << ": " << result.err;
        EXPECT_NE(result.err.find(entry.reason), std::string::npos)
            << entry.command[1] << ": " << result.err;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(host_path("\\Temp")), {}), 0);
}

// A push cut short by a signal leaves neither the file nor its part behind.
TEST_F(Push, AnInterruptedPushLeavesNothing) {
    fs::path large = host_.path() / "large.bin";
    // Written out, as a push copies only the parts of a file that hold data: long enough to copy
    // that the signal comes in the middle.
    std::ofstream(large) << std::string(256 << 20, 'x');
    // Run without a shell, so that no path is split at a space.
    std::vector<std::string> words = {devsim_path().string(), "--root",
                                      root_.string(),         "push",
                                      large.string(),         "\\Temp\\large.bin"};
    std::vector<char*> arguments;
    for (auto& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    pid_t pusher = fork();
    if (pusher == 0) {
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    fs::path part = host_path("\\Temp") / ".large.bin.part";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(part) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(fs::exists(part)) << "the push did not begin";
    kill(pusher, SIGINT);
    int status = 0;
    waitpid(pusher, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(std::distance(fs::directory_iterator(host_path("\\Temp")), {}), 0);
}

} // namespace
