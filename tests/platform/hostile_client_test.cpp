// Device programs that ask the server for what no well-made program would: the server cuts off
// the one that breaks the protocol's rules and says why, bears the ones that are merely large,
// and keeps serving everyone else.
#include "package_test.h"
#include "processor_time.h"
#include "raw_connection.h"

#include "common/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace tapdock::testing {
namespace {

constexpr const char* hostile_path = "\\Program Files\\Tapdock\\hostile.exe";

// The hostile program's command line that logs the event NAME with FIELDS (JSON text, quotes and
// all) as they are.
std::string log_as(const std::string& name, const std::string& fields) {
    return device::command_line_of(std::vector<std::string>{"log-as", name, fields});
}

std::string server_log(const std::filesystem::path& root) {
    std::ifstream file(root / "run" / "server.log");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HostileClient : public PackageTest {
  protected:
    // Runs the hostile program with `command` and expects it cut off for its log event, for
    // `reason`, which the server's log gives.
    void expect_log_refused(const std::string& command, const std::string& reason) const {
        int pid = run(hostile_path, command);
        EXPECT_NE(wait_exit(pid), 0) << command;
        std::string expected =
            "refused ProgramLog from pid " + std::to_string(pid) + " program: " + reason;
        EXPECT_NE(server_log(root_).find(expected), std::string::npos)
            << command << ": " << server_log(root_);
    }

    // The device still answers the tool and its shell still answers the device.
    void expect_device_serving() const {
        EXPECT_EQ(devsim({"status"}).exit_code, 0);
        EXPECT_NE(taskbar(), 0u);
        int probe = run(probe_path, "running");
        EXPECT_EQ(wait_exit(probe), 0);
    }
};

// A log event the server cannot keep as JSON text, or larger than it keeps, is refused: the program
// is cut off, the server's log says why, and the server goes on.
TEST_F(HostileClient, LogEventsThatAreNotJsonTextCutTheProgramOff) {
    struct Case {
        const char* command;
        const char* reason;
    } cases[] = {
        {"log-name", "the event's name is not UTF-8"},
        {"log-deep 30000", "the event's fields nest deeper than 32"},
        {"log-deep 32", "the event's fields nest deeper than 32"},
        {"log-large 16000000", "the event is larger than 64 KiB"},
        {"log-large 65536", "the event is larger than 64 KiB"},
    };
    for (const auto& entry : cases) {
        expect_log_refused(entry.command, entry.reason);
        expect_device_serving();
    }
    // Up to the limits they are ordinary events.
    int pid = run(hostile_path, "log-deep 31");
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_TRUE(wait_log("deep", "pid=" + std::to_string(pid)).contains("deep"));
    pid = run(hostile_path, "log-large 60000");
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_EQ(wait_log("large", "pid=" + std::to_string(pid))["text"].get<std::string>().size(),
              60000u);
}

// The fields every entry has are the server's: a program's event that names one of them, or
// claims to be a person's input, is refused, and the entries after it are numbered, read and
// waited for as ever.
TEST_F(HostileClient, AProgramsEventCannotSetTheLogsOwnFields) {
    struct Case {
        std::string command;
        const char* reason;
    } cases[] = {
        {log_as("forged", "{\"seq\":18446744073709551615}"),
         "the event's field \"seq\" is the log's own"},
        {log_as("forged", "{\"seq\":\"boom\"}"), "the event's field \"seq\" is the log's own"},
        {log_as("forged", "{\"time_ms\":-1}"), "the event's field \"time_ms\" is the log's own"},
        {log_as("forged", "{\"event\":\"process-end\"}"),
         "the event's field \"event\" is the log's own"},
        {log_as("forged", "{\"pid\":1}"), "the event's field \"pid\" is the log's own"},
        {log_as("forged", "{\"input\":true}"), "the event's field \"input\" is the log's own"},
        {log_as("input", "{\"request\":\"Run\",\"path\":\"\\\\Windows\\\\wceload.exe\"}"),
         "\"input\" events are the device's own to log"},
        {log_as("window-shown", "{\"hwnd\":5,\"text\":\"Fake\"}"),
         "\"window-shown\" events are the device's own to log"},
    };
    for (const auto& entry : cases) {
        std::uint64_t before = last_sequence();
        expect_log_refused(entry.command, entry.reason);
        devsim_ok({"tap", "5", "40"});
        std::uint64_t tapped =
            wait_log("input", "request=Stylus", before)["seq"].get<std::uint64_t>();
        EXPECT_GT(tapped, before) << entry.command;
        auto waited = devsim({"wait", "log", "input", "--after", "1", "--timeout", "5"});
        EXPECT_EQ(waited.exit_code, 0) << entry.command << ": " << waited.err;
        auto listed = devsim({"log", "--json"});
        EXPECT_NE(listed.out.find("{\"seq\":" + std::to_string(tapped) + ","), std::string::npos)
            << entry.command;
        EXPECT_EQ(listed.out.find("\"event\":\"forged\""), std::string::npos) << entry.command;
    }
    // A program's own fields stand beside the entry's.
    int pid = run(hostile_path, log_as("mine", "{\"index\":3,\"text\":\"x\"}"));
    EXPECT_EQ(wait_exit(pid), 0);
    Json mine = wait_log("mine", "pid=" + std::to_string(pid));
    EXPECT_EQ(mine["index"], 3);
    EXPECT_EQ(mine["text"], "x");
    EXPECT_TRUE(mine["seq"].is_number_unsigned());
    expect_device_serving();
}

// Whatever goes wrong in carrying out one peer's request stays with that peer: here a log file
// edited by hand, whose older entries a wait reads back, makes the reading fail. The waiting
// tool is cut off with the reason in the server's log; the server goes on.
TEST_F(HostileClient, AFailingRequestCutsOffOnlyItsPeer) {
    int pid = run(hostile_path, "log-many 1100"); // more than the server keeps in memory
    ASSERT_EQ(wait_exit(pid, 30), 0);
    std::filesystem::path file = root_ / "run" / "events.jsonl";
    std::fstream log(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string first;
    std::getline(log, first);
    std::string second;
    std::getline(log, second);
    std::string forged = "{\"seq\":\"forged\"}";
    ASSERT_LT(forged.size(), second.size());
    forged.resize(second.size(), ' ');
    log.seekp(static_cast<std::streamoff>(first.size() + 1));
    log << forged;
    log.close();

    auto waited = devsim({"wait", "log", "filler", "--field", "index=5", "--after", "0"});
    EXPECT_NE(waited.exit_code, 0) << waited.out;
    EXPECT_NE(server_log(root_).find("cut off the device tool: [json.exception.type_error"),
              std::string::npos)
        << server_log(root_);
    expect_device_serving();
}

std::size_t count_windows(const Json& windows) {
    std::size_t count = 0;
    std::vector<const Json*> pending;
    for (const auto& window : windows) {
        pending.push_back(&window);
    }
    while (!pending.empty()) {
        const Json* window = pending.back();
        pending.pop_back();
        ++count;
        for (const auto& child : (*window)["children"]) {
            pending.push_back(&child);
        }
    }
    return count;
}

constexpr int not_enough_memory = 8;
constexpr int no_more_user_handles = 1158;

struct WindowTreeCase {
    const char* command;
    std::size_t made;
    int error;
};

class WindowTrees : public HostileClient, public ::testing::WithParamInterface<WindowTreeCase> {};

// Windows as deep or as many as a program may make: the server walks them without following their
// depth down its stack, refuses nesting past its limit with ERROR_NOT_ENOUGH_MEMORY and windows
// past a process's quota with ERROR_NO_MORE_USER_HANDLES, shows them, and destroys them whether
// the program destroys them or ends with them.
TEST_P(WindowTrees, AreShownAndDestroyed) {
    const WindowTreeCase& entry = GetParam();
    std::uint64_t before = last_sequence();
    int pid = run(hostile_path, entry.command);
    Json made = wait_log("hostile-made", "pid=" + std::to_string(pid), before, 60);
    EXPECT_EQ(made["made"], entry.made);
    EXPECT_EQ(made["error"], entry.error);
    std::size_t shell_windows = count_windows(query("windows")) - entry.made;
    EXPECT_EQ(devsim({"windows"}).exit_code, 0);
    devsim_ok({"signal", "hostile-go"});
    EXPECT_EQ(wait_exit(pid, 60), 0);
    EXPECT_EQ(count_windows(query("windows")), shell_windows);
    expect_device_serving();
}

// Each case on a device of its own, each in its own time.
INSTANTIATE_TEST_SUITE_P(
    HostileClient, WindowTrees,
    ::testing::Values(WindowTreeCase{"nested-windows 10000", 64, not_enough_memory},
                      WindowTreeCase{"nested-windows 10000 leave", 64, not_enough_memory},
                      WindowTreeCase{"many-children 10001", 10000, no_more_user_handles},
                      WindowTreeCase{"many-children 10001 leave", 10000, no_more_user_handles}),
    [](const ::testing::TestParamInfo<WindowTreeCase>& info) {
        std::string name = info.param.command;
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
        return name;
    });

// A dialog of 6,500 controls, each answered by the server itself, is made, initialised and ended;
// one of more controls than a process may hold windows is refused.
TEST_F(HostileClient, ADialogOfThousandsOfControlsOpensAndEnds) {
    struct Case {
        const char* command;
        int result;
    } cases[] = {{"dialog-controls 6500", 7}, {"dialog-controls 10000", -1}};
    for (const auto& entry : cases) {
        int pid = run(hostile_path, entry.command);
        EXPECT_EQ(wait_log("hostile-dialog", "pid=" + std::to_string(pid), 0, 60)["result"],
                  entry.result)
            << entry.command;
        EXPECT_EQ(wait_exit(pid), 0);
        expect_device_serving();
    }
}

// With the server's descriptors used up by connections that never say a word, a devsim command
// hears at once that it was not served, the server does not spin over the connections it cannot
// take, and once those connections go the device answers again.
// Connections that never say a word, enough to use up the server's descriptors once its limit
// is set a few above what it holds.
std::vector<std::unique_ptr<RawConnection>> use_up_descriptors(int server,
                                                               const std::filesystem::path& root) {
    auto open_now = static_cast<rlim_t>(std::distance(
        std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/fd"), {}));
    rlimit limit{};
    EXPECT_EQ(prlimit(server, RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = open_now + 4;
    EXPECT_EQ(prlimit(server, RLIMIT_NOFILE, &limit, nullptr), 0);
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int index = 0; index < 32; ++index) {
        silent.push_back(std::make_unique<RawConnection>(root));
    }
    return silent;
}

TEST_F(HostileClient, ConnectionsPastTheServersDescriptorsAreRefusedAtOnce) {
    int server = query("status")["server_pid"].get<int>();
    rlimit original{};
    ASSERT_EQ(prlimit(server, RLIMIT_NOFILE, nullptr, &original), 0);
    auto silent = use_up_descriptors(server, root_);
    auto refused = run_command(
        {"/usr/bin/timeout", "10", devsim_path().string(), "--root", root_.string(), "status"});
    EXPECT_NE(refused.exit_code, 124) << "devsim status waited for good";
    EXPECT_NE(refused.err.find("did not answer"), std::string::npos) << refused.err;
    for (int index = 0; index < 100; ++index) {
        RawConnection flood(root_);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(use_no_processor_time({{server, "the server beside connections it refused"}},
                                      std::chrono::seconds(2)));

    // The descriptors come back, as when the programs that held them end: the server's limit as
    // it was (a sanitizer's own checks, too, need a descriptor now and then), the connections
    // closed.
    EXPECT_EQ(prlimit(server, RLIMIT_NOFILE, &original, nullptr), 0);
    silent.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = devsim({"status"}).exit_code;
    while (status != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = devsim({"status"}).exit_code;
    }
    EXPECT_EQ(status, 0);
    expect_device_serving();

    // The refusals are counted: one line when they begin, one with their number when they end.
    std::istringstream said(server_log(root_));
    std::vector<std::string> refusal_lines;
    for (std::string line; std::getline(said, line);) {
        if (line.find("refus") != std::string::npos) {
            refusal_lines.push_back(line);
        }
    }
    ASSERT_EQ(refusal_lines.size(), 2u) << server_log(root_);
    EXPECT_EQ(refusal_lines[0], "device server: out of descriptors: refusing connections");
    std::size_t counted = 0;
    EXPECT_EQ(std::sscanf(refusal_lines[1].c_str(), "device server: %zu connections were refused",
                          &counted),
              1)
        << refusal_lines[1];
    EXPECT_GE(counted, 100u) << "the flood's connections and the status command's";
}

// A device program may not act as the device tool, though it runs as the device's own user: a
// script program that runs devsim to stop its own device is turned away, and the device runs on.
TEST_F(HostileClient, ADeviceProgramCannotStopItsDeviceAsTheTool) {
    int shell = shell_pid();
    std::filesystem::path answer = folder_->path() / "stop-attempt.txt";
    const std::string stopper = "\\Program Files\\Tapdock\\stopper.exe";
    write_device_file(stopper, "#!/bin/sh\n'" + devsim_path().string() + "' --root '" +
                                   root_.string() + "' stop > '" + answer.string() +
                                   "' 2>&1\necho \"exit $?\" >> '" + answer.string() + "'\n");
    std::filesystem::permissions(host_path(stopper), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    int pid = run(stopper);
    EXPECT_EQ(wait_exit(pid), 0);
    std::ifstream file(answer);
    std::string said{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(said.find("device stopped"), std::string::npos) << said;
    EXPECT_EQ(shell_pid(), shell) << said;
    expect_device_serving();
}

// A server that holds its device but cannot answer (here out of descriptors) is not taken for a
// stopped one: stop, status and start name it and the way out and fail, erase leaves the device
// whole, and no second server starts on its folder. Once it answers again, it stops as ever.
TEST_F(HostileClient, AServerThatDoesNotAnswerIsNeitherStoppedNorErasedNorDoubled) {
    int server = query("status")["server_pid"].get<int>();
    auto silent = use_up_descriptors(server, root_);
    std::string named =
        "held by its server (pid " + std::to_string(server) + "), which did not " + "answer";
    for (const char* command : {"stop", "status", "erase", "start"}) {
        auto result = run_command(
            {"/usr/bin/timeout", "30", devsim_path().string(), "--root", root_.string(), command});
        EXPECT_EQ(result.exit_code, 1) << command << ": " << result.out << result.err;
        EXPECT_NE(result.err.find(named), std::string::npos) << command << ": " << result.err;
        EXPECT_NE(result.err.find("kill " + std::to_string(server)), std::string::npos)
            << command << ": " << result.err;
    }
    EXPECT_TRUE(std::filesystem::exists(root_ / "run" / "lock"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "run" / "events.jsonl"));
    EXPECT_TRUE(
        std::filesystem::exists(root_ / "fs" / "Program Files" / "Tapdock" / "hostile.exe"));
    EXPECT_TRUE(process_exists(server));

    silent.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (devsim({"status"}).exit_code != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(query("status")["server_pid"].get<int>(), server) << "a second server started";
    devsim_ok({"stop"});
    EXPECT_FALSE(process_exists(server));
    EXPECT_NE(devsim_ok({"stop"}).find("is not running"), std::string::npos);
}

// A wait on more handles than the device waits on is refused, however it is asked for: a wait on
// many handles would make every change of an event cost as much as the handles it names.
TEST_F(HostileClient, AWaitOnMoreThan64HandlesIsRefused) {
    constexpr std::uint32_t wait_timeout = 258;
    constexpr std::uint32_t wait_failed = 0xFFFFFFFF;
    constexpr std::uint32_t invalid_parameter = 87;
    struct Case {
        const char* count;
        std::uint32_t result;
        std::uint32_t error;
    } cases[] = {
        {"1", wait_timeout, 0},
        {"64", wait_timeout, 0},
        {"65", wait_failed, invalid_parameter},
        {"1000000", wait_failed, invalid_parameter},
    };
    for (const auto& entry : cases) {
        int pid = run(hostile_path, std::string("wait-many ") + entry.count);
        Json waited = wait_log("hostile-waited", "pid=" + std::to_string(pid), 0, 30);
        EXPECT_EQ(waited["result"], entry.result) << entry.count;
        EXPECT_EQ(waited["error"], entry.error) << entry.count;
        EXPECT_EQ(wait_exit(pid), 0) << entry.count;
    }
    expect_device_serving();
}

// Windows whose titles together come to far more than one frame holds: devsim windows shows them
// whole, in JSON and as text, and a wait for one of them gives it whole.
TEST_F(HostileClient, RepliesLargerThanAFrameReachTheTool) {
    constexpr std::size_t title_mib = 15;
    std::uint64_t before = last_sequence();
    int pid = run(hostile_path, "huge-titles 3 15");
    EXPECT_EQ(wait_log("hostile-made", "pid=" + std::to_string(pid), before, 60)["made"], 3);
    std::string title(title_mib << 19, 'T');
    std::size_t whole_titles = 0;
    for (const auto& window : query("windows")) {
        whole_titles += window["text"] == title ? 1 : 0;
    }
    EXPECT_EQ(whole_titles, 3u);
    auto shown = devsim({"windows"});
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_GT(shown.out.size(), 3 * title.size());
    auto waited = devsim({"wait", "window", "HostileWindow"});
    EXPECT_EQ(waited.exit_code, 0) << waited.err;
    EXPECT_EQ(Json::parse(waited.out)["text"], title);
    devsim_ok({"signal", "hostile-go"});
    EXPECT_EQ(wait_exit(pid, 60), 0);
    expect_device_serving();
}

// A device whose folder's path is not UTF-8 starts, answers and stops; its JSON shows the path's
// bad bytes as U+FFFD.
TEST(HostileRoot, ADeviceRootThatIsNotUtf8IsServed) {
    TemporaryFolder folder("tapdock-root");
    std::string root = (folder.path() / "device\xff\xfe").string();
    auto devsim = [&root](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {devsim_path().string(), "--root", root});
        return run_command(arguments);
    };
    auto started = devsim({"start"});
    ASSERT_EQ(started.exit_code, 0) << started.err;
    auto status = devsim({"status", "--json"});
    EXPECT_EQ(status.exit_code, 0) << status.err;
    EXPECT_EQ(Json::parse(status.out)["root"],
              (folder.path() / "device\xef\xbf\xbd\xef\xbf\xbd").string());
    for (const char* what : {"windows", "ps", "log"}) {
        auto shown = devsim({what});
        EXPECT_EQ(shown.exit_code, 0) << what << ": " << shown.err;
    }
    auto stopped = devsim({"stop"});
    EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

} // namespace
} // namespace tapdock::testing
