// devsim against a device whose server is stopped by SIGSTOP: every command that needs an answer
// gives up within its limit, names the server's pid and its state and exits 1, leaving the device
// whole; `devices` asks every device at once and lists the stopped one beside the others.
#include "device_fixture.h"

#include <chrono>
#include <csignal>
#include <map>
#include <sys/types.h>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// How long a command on a stopped server may take at most before it has said so.
constexpr auto answer_bound = std::chrono::seconds(10);

// The server stopped with SIGSTOP while the object lives, continued when it goes, pass or fail.
class StoppedServer {
  public:
    explicit StoppedServer(int pid) : pid_(pid) { EXPECT_EQ(kill(pid_, SIGSTOP), 0); }
    ~StoppedServer() { kill(pid_, SIGCONT); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

  private:
    pid_t pid_;
};

// A devsim command with a hard end, so that one that waits for good fails the test rather than
// hanging it, and how long it took.
struct TimedResult {
    CommandResult result;
    std::chrono::steady_clock::duration took;
};

TimedResult devsim_on(const fs::path& root, std::vector<std::string> command) {
    command.insert(command.begin(), {"/usr/bin/timeout", "-s", "KILL", "30", devsim_path().string(),
                                     "--root", root.string()});
    auto started = std::chrono::steady_clock::now();
    CommandResult result = run_command(command);
    return {result, std::chrono::steady_clock::now() - started};
}

class UnansweringServer : public DeviceTest {
  protected:
    int server_pid() const { return query("status")["server_pid"].get<int>(); }
};

TEST_F(UnansweringServer, CommandsOnAStoppedServerExitOneNamingItsPidAndEraseNothing) {
    write_device_file("\\My Documents\\kept.txt", "still here\n");
    int server = server_pid();
    const std::string named = "(pid " + std::to_string(server) + ")";
    {
        StoppedServer stopped(server);
        for (const char* command : {"status", "windows", "stop", "erase", "key"}) {
            std::vector<std::string> words = {command};
            if (words[0] == "key") {
                words.push_back("right-soft");
            }
            auto [result, took] = devsim_on(root_, words);
            EXPECT_EQ(result.exit_code, 1) << command << ": " << result.err;
            EXPECT_LT(took, answer_bound) << command;
            EXPECT_TRUE(result.err.starts_with("devsim: the device at " + root_.string()))
                << command << ": " << result.err;
            EXPECT_NE(result.err.find(named), std::string::npos) << command << ": " << result.err;
            EXPECT_NE(result.err.find("stopped by a signal"), std::string::npos)
                << command << ": " << result.err;
            EXPECT_NE(result.err.find("kill -CONT " + std::to_string(server)), std::string::npos)
                << command << ": " << result.err;
            EXPECT_TRUE(fs::exists(host_path("\\My Documents\\kept.txt"))) << "after " << command;
        }
    }
    // Continued, the same server answers with the device as it was.
    EXPECT_EQ(server_pid(), server);
    EXPECT_EQ(devsim_ok({"pull", "\\My Documents\\kept.txt", "-"}), "still here\n");
}

TEST_F(UnansweringServer, DevicesListsTheOthersAndNamesTheStoppedOne) {
    TemporaryFolder others("tapdock-unanswering");
    const fs::path stopped_root = others.path() / "stopped";
    const fs::path running_root = others.path() / "running";
    for (const auto& root : {stopped_root, running_root}) {
        ASSERT_EQ(devsim_on(root, {"start", "--no-shell"}).result.exit_code, 0) << root;
    }
    auto stopped_status = Json::parse(devsim_on(stopped_root, {"status", "--json"}).result.out);
    int stopped_pid = stopped_status["server_pid"].get<int>();
    {
        StoppedServer stopped(stopped_pid);
        auto [listed, took] = devsim_on(root_, {"devices", "--json"});
        ASSERT_EQ(listed.exit_code, 0) << listed.err;
        EXPECT_LT(took, answer_bound);
        std::map<std::string, Json> by_root;
        for (auto& device : Json::parse(listed.out)) {
            by_root[device["root"].get<std::string>()] = device;
        }
        for (const auto& root : {root_, running_root}) {
            ASSERT_TRUE(by_root.contains(root.string())) << root << " in " << listed.out;
            EXPECT_EQ(by_root[root.string()]["state"], "running");
            EXPECT_EQ(by_root[root.string()]["display"], "qvga");
        }
        ASSERT_TRUE(by_root.contains(stopped_root.string())) << listed.out;
        const Json& stopped_device = by_root[stopped_root.string()];
        EXPECT_EQ(stopped_device["state"], "stopped");
        EXPECT_EQ(stopped_device["server_pid"], stopped_pid);
        EXPECT_FALSE(stopped_device.contains("uptime_ms")) << "a stopped server tells nothing";

        auto [table, table_took] = devsim_on(root_, {"devices"});
        ASSERT_EQ(table.exit_code, 0) << table.err;
        EXPECT_LT(table_took, answer_bound);
        auto line_start = table.out.find("\n" + std::to_string(stopped_pid) + " ");
        ASSERT_NE(line_start, std::string::npos) << table.out;
        std::string line =
            table.out.substr(line_start + 1, table.out.find('\n', line_start + 1) - line_start - 1);
        EXPECT_NE(line.find("stopped"), std::string::npos) << line;
        EXPECT_NE(line.find(stopped_root.string()), std::string::npos) << line;
        EXPECT_NE(table.out.find(running_root.string()), std::string::npos) << table.out;
    }
    for (const auto& root : {stopped_root, running_root}) {
        EXPECT_EQ(devsim_on(root, {"stop"}).result.exit_code, 0) << root;
    }
}

} // namespace
} // namespace tapdock::testing
