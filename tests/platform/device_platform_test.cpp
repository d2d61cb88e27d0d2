// The simulated device itself: making, starting and stopping it, its idleness, deep roots, and
// what it does with bad input.
#include "device_fixture.h"
#include "processor_time.h"
#include "spawned_program.h"

#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <limits>
#include <thread>
#include <unistd.h>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

using DeviceLifecycle = DeviceTest;

// The fixture has a device running before the body begins, so the first half only looks at what
// that start left behind. Process ids are collected while the device still answers queries; after
// the stop they are the only way left to ask about its processes.
TEST_F(DeviceLifecycle, StartMakesFreshDeviceAndStopEndsEveryProcess) {
    for (const char* folder : {"Windows", "Program Files", "My Documents", "Temp"}) {
        EXPECT_TRUE(fs::is_directory(root_ / "fs" / folder)) << folder;
    }
    EXPECT_TRUE(fs::exists(root_ / "fs" / "Windows" / "tmail.exe"));
    Json status = query("status");
    EXPECT_EQ(status["root"], root_.string());
    EXPECT_EQ(status["display"]["width"], 240);
    EXPECT_EQ(status["display"]["height"], 320);
    int server = status["server_pid"].get<int>();
    install_package();
    int launcher = run_launcher();
    // Both processes must be alive here, because one that had already died would let the checks
    // after the stop pass without proving anything.
    ASSERT_TRUE(process_exists(server));
    ASSERT_TRUE(process_exists(launcher));
    int shell = shell_pid();

    EXPECT_EQ(devsim({"stop"}).exit_code, 0);
    EXPECT_FALSE(process_exists(server));
    EXPECT_FALSE(process_exists(launcher));
    EXPECT_FALSE(process_exists(shell));
    // Plain devsim is called because a failure is wanted: with no server, status has to give an
    // error and a reason instead of an answer.
    auto after = devsim({"status"});
    EXPECT_NE(after.exit_code, 0);
    EXPECT_NE(after.err.find("not running"), std::string::npos) << after.err;
}

// The launcher runs too, so that a waiting application is measured along with the server and the
// shell. A polling loop in any of the three would show up as processor time.
TEST_F(DeviceLifecycle, IdleDeviceUsesNoProcessorTime) {
    install_package();
    int launcher = run_launcher();
    int server = query("status")["server_pid"].get<int>();
    int shell = shell_pid();
    // Five seconds of an idle device.
    EXPECT_TRUE(use_no_processor_time(
        {{server, "the device server"}, {shell, "the shell"}, {launcher, "the launcher"}},
        std::chrono::seconds(5)));
}

// One program file is left alone and another damaged between a stop and a start. The first must
// still be the same file afterwards and the second must be whole again.
TEST_F(DeviceLifecycle, StartCopiesTheDeviceProgramsOnlyWhenChanged) {
    fs::path shell = root_ / "fs" / "Windows" / "shell32.exe";
    fs::path messaging = root_ / "fs" / "Windows" / "tmail.exe";
    // Equal content cannot tell a skipped copy from a repeated one, so the inode number stands for
    // the file's identity. EXPECT is used inside because the lambda returns a value, and a fatal
    // assertion compiles only in a function returning void.
    auto inode_of = [](const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
        return info.st_ino;
    };
    // The device is stopped first, so the file is changed while no device uses it and the next
    // start is what compares the copies.
    devsim_ok({"stop"});
    auto shell_before = inode_of(shell);
    fs::resize_file(messaging, 10); // a copy that no longer matches the build's
    devsim_ok({"start"});
    EXPECT_EQ(inode_of(shell), shell_before);
    // The file was cut to 10 bytes above, so matching the build's size means the start copied it
    // again.
    EXPECT_EQ(fs::file_size(messaging),
              fs::file_size(build_folder() / "device-programs" / "tmail.exe"));
}

// A file that cannot be opened gives no lines instead of a failure, which lets a caller poll for
// output that has not appeared yet. A last line without its newline is returned as well, so a
// reader racing a writer may see part of an entry.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A start over a stopped device: the lock names the new server alone, whatever longer text an
// earlier holder left in it, and stop waits for that server's end; the log holds this start's
// entries only; the remembered display, unchanged, is not written again.
TEST_F(DeviceLifecycle, RestartNamesItsServerInTheLockAndBeginsANewLog) {
    // This tap puts a stylus entry into the first log, the mark that the loop over the new log
    // looks for.
    devsim_ok({"tap", "120", "200"});
    devsim_ok({"stop"});
    ASSERT_GT(lines_of(root_ / "run" / "events.jsonl").size(), 1u);
    // The text is longer than a usual process id, so a server that wrote without truncating would
    // leave a tail. Writing 12345 and a newline over it, for example, would leave 4999 on a second
    // line.
    std::ofstream(root_ / "run" / "lock", std::ios::trunc) << "4194304999\n";
    struct stat display_before {};
    ASSERT_EQ(stat((root_ / "display").c_str(), &display_before), 0);
    devsim_ok({"start"});
    int server = query("status")["server_pid"].get<int>();
    std::ifstream lock(root_ / "run" / "lock");
    // The file is compared whole, newline included, so leftover characters after the id fail the
    // test.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lock), {}), std::to_string(server) + "\n");
    std::vector<std::string> log = lines_of(root_ / "run" / "events.jsonl");
    ASSERT_FALSE(log.empty());
    // Number 1 at the front rules out numbering carried over from the last start. It does not rule
    // out appending, since the old log begins with 1 too; the search for stylus entries covers
    // that.
    EXPECT_EQ(Json::parse(log.front())["seq"], 1);
    for (const std::string& line : log) {
        EXPECT_NE(Json::parse(line)["event"], "stylus") << "an entry of the last start: " << line;
    }
    struct stat display_after {};
    ASSERT_EQ(stat((root_ / "display").c_str(), &display_after), 0);
    // The inode number would change if the file were replaced, the modification time if it were
    // rewritten in place, so both are compared.
    EXPECT_EQ(display_after.st_ino, display_before.st_ino);
    EXPECT_EQ(display_after.st_mtim.tv_nsec, display_before.st_mtim.tv_nsec);
    devsim_ok({"stop"});
    EXPECT_FALSE(process_exists(server));
}

// A follower started before the taps, read after the device has stopped: every entry of the log
// file once, in order; it and the server use no processor time while nothing happens.
TEST_F(DeviceLifecycle, LogFollowerSeesEveryEntryOnceAndIdlesWithTheDevice) {
    fs::path followed = root_.parent_path() / "followed.jsonl";
    SpawnedProgram follower(
        {devsim_path().string(), "--root", root_.string(), "log", "--follow", "--json"},
        WrittenTo{followed});
    ASSERT_TRUE(follower.started());

    // The taps make the log long enough for the slice after entry 10 and for the follower's order
    // to mean something.
    for (int tap = 0; tap < 20; ++tap) {
        devsim_ok({"tap", "200", "10"});
    }
    std::uint64_t last = last_sequence();
    // The comma ends the number, so that waiting for entry 12 is not satisfied by entry 123.
    std::string last_prefix = "{\"seq\":" + std::to_string(last) + ",";
    // The follower must catch up before its idleness is measured, or its remaining work would
    // count as processor time. A thousand looks 10 milliseconds apart wait about ten seconds at
    // most; running out is not a failure here, as the comparison at the end decides.
    for (int look = 0; look < 1000; ++look) {
        auto seen = lines_of(followed);
        if (!seen.empty() && seen.back().starts_with(last_prefix)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::path file = root_ / "run" / "events.jsonl";
    auto after_ten = devsim_ok({"log", "--json", "--after", "10"});
    auto whole = lines_of(file);
    ASSERT_GT(whole.size(), 40u);
    std::string expected_after_ten;
    // Entries are numbered from 1 without gaps, so the first one after number 10 is at index 10.
    // The loop at the end of the test checks that numbering.
    for (std::size_t index = 10; index < whole.size(); ++index) {
        expected_after_ten += whole[index] + "\n";
    }
    EXPECT_EQ(after_ten, expected_after_ten);

    int server = query("status")["server_pid"].get<int>();
    EXPECT_TRUE(
        use_no_processor_time({{server, "the device server"}, {follower.pid(), "the follower"}},
                              std::chrono::seconds(5)));

    devsim_ok({"stop"});
    // The follower is expected to end by itself when the device stops. Its output is read only
    // after that, when nothing more can be added to it.
    auto exit_code = follower.wait_exit(10);
    ASSERT_TRUE(exit_code) << "the follower did not end with the device";
    EXPECT_EQ(*exit_code, 0);
    auto seen = lines_of(followed);
    // The log is read again because the copy taken before the stop lacks anything logged since.
    whole = lines_of(file);
    EXPECT_EQ(seen, whole);
    // Together with the equality above, numbers that run 1, 2, 3 show that neither the log nor the
    // follower dropped or repeated an entry.
    for (std::size_t index = 0; index < whole.size(); ++index) {
        ASSERT_EQ(Json::parse(whole[index])["seq"], index + 1);
    }
}

TEST_F(DeviceLifecycle, BadCommandsFailClearlyAndLeaveTheDeviceRunning) {
    // Exit code 2 goes with a command line that is wrong in itself or names a host file that does
    // not exist, 1 with a well-formed request that the device cannot carry out. A tap at "ten" is
    // no number and gives 2; a tap at 1000 is a number but lies off the 240-pixel-wide display and
    // gives 1.
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {{"frobnicate"}, 2},
        {{"tap", "ten", "10"}, 2},
        {{"tap", "1000", "10"}, 1},
        {{"send", "zzz", "1", "2", "3"}, 2},
        {{"wait", "exit", "999999", "--timeout", "0.1"}, 1},
        {{"wait", "log", "never-happens", "--timeout", "0.2"}, 1},
        {{"wait", "log", "never-happens", "--after", "-1"}, 2},
        {{"log", "--after", "-1"}, 2},
        {{"log", "--after", "many"}, 2},
        {{"fault", "menu-bar", "--count", "-3"}, 2},
        {{"signal", "NoSuchEvent"}, 1},
        {{"run", "\\Windows\\nothing.exe"}, 1},
        {{"run", "\\..\\..\\bin\\sh"}, 1},
        {{"install", "/nonexistent/package"}, 2},
        {{"push", "/nonexistent/file", "\\Temp"}, 2},
        {{"push", "/etc/hostname", "Temp"}, 2},
        {{"push", "/etc/hostname", "\\..\\outside"}, 1},
        {{"uninstall", "NeverInstalled"}, 1},
        {{"answer", "ok"}, 1},
        {{"shell", "pause"}, 2},
        {{"fault", "disk"}, 2},
        {{"key", "type"}, 2},
    };
    for (const auto& entry : cases) {
        auto result = devsim(entry.arguments);
        EXPECT_EQ(result.exit_code, entry.exit_code) << entry.arguments[0];
        EXPECT_FALSE(result.err.empty()) << entry.arguments[0];
    }
    // All the cases ran against this one device, so an answer now shows that none of them brought
    // its server down.
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// Windows placed and sized at the ends of the coordinate range: their edges stop at the range's
// ends (no sum wraps around), and showing, hit-testing and moving them keeps the server well.
TEST_F(DeviceLifecycle, WindowsAtTheEndsOfTheCoordinateRangeStopAtThem) {
    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    install_package();
    int probe = run(probe_path, "far-windows FarDone");
    Json ready = wait_log("far-windows-ready");
    EXPECT_EQ(ready["width"], 1) << "from INT_MAX - 1 the right edge stops at INT_MAX";
    EXPECT_EQ(ready["height"], 1);
    auto far = top_level_window("ProbeWindow");
    ASSERT_TRUE(far.has_value());
    Json windows = query("windows");
    // Without this flag the test would pass when no window matched, since the loop would then
    // check nothing.
    bool found = false;
    for (const auto& window : windows) {
        if (window["text"] == "Far") {
            found = true;
            EXPECT_EQ(window["rect"], Json::array({largest - 1, largest - 1, largest, largest}));
            // The child's left and top edges are already at the largest value, so its right and
            // bottom edges have no room to move and the rectangle is empty.
            EXPECT_EQ(window["children"][0]["rect"],
                      Json::array({largest, largest, largest, largest}));
        }
    }
    EXPECT_TRUE(found);
    // A tap makes the server search its windows for the one under the stylus while the far window
    // is among them.
    EXPECT_EQ(devsim({"tap", "5", "5"}).exit_code, 0);
    // The probe was given this event's name on its command line and ends once it is signalled.
    devsim_ok({"signal", "FarDone"});
    EXPECT_EQ(wait_exit(probe), 0);
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// A folder holding a symbolic link is refused whole, pushed or handed to the installer: nothing
// it points to, and nothing else of the folder, reaches the device.
TEST_F(DeviceLifecycle, FolderWithASymbolicLinkCopiesNothing) {
    TemporaryFolder folder("tapdock-package");
    fs::create_directories(folder.path() / "package");
    std::ofstream(folder.path() / "secret.txt") << "outside the package";
    // An ordinary file sits beside the link, so its absence on the device shows that the whole
    // folder was refused and not just the link.
    std::ofstream(folder.path() / "package" / "a.txt") << "inside";
    fs::create_symlink(folder.path() / "secret.txt", folder.path() / "package" / "b.txt");
    std::string package = (folder.path() / "package").string();
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"push", package, "\\Program Files\\Tapdock"}, {"install", package}}) {
        auto result = devsim(command);
        EXPECT_EQ(result.exit_code, 1) << command[0];
        EXPECT_NE(result.err.find("symbolic link"), std::string::npos) << result.err;
        // Both the push destination and the package's folder under Temp are searched after either
        // command, so a partial copy is noticed in each place.
        for (const char* copy :
             {"\\Program Files\\Tapdock\\a.txt", "\\Program Files\\Tapdock\\b.txt",
              "\\Temp\\package\\a.txt", "\\Temp\\package\\b.txt"}) {
            EXPECT_FALSE(fs::exists(host_path(copy))) << command[0] << ": " << copy;
        }
    }
}

TEST_F(DeviceLifecycle, MalformedFramesEndOnlyThatConnection) {
    // A socket address holds only a short path, while the root may be long. Going through this
    // descriptor's entry in /proc keeps the path short whatever the root is, and the descriptor
    // must stay open until the last connect.
    int run_folder = open((root_ / "run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(run_folder, 0);
    std::string path = "/proc/self/fd/" + std::to_string(run_folder) + "/server.sock";
    // The lengths are given explicitly because a string built from a literal alone would end at
    // its first zero byte.
    for (std::string garbage :
         {std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8),
          std::string("\x04\x00\x00\x00\x01\x00\x63\x00zzzz", 12), std::string(64, '\x01')}) {
        int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(write(connection, garbage.data(), garbage.size()),
                  static_cast<ssize_t>(garbage.size()));
        char byte;
        // The read blocks until the server acts. It gives 0 after an orderly close and -1 when the
        // connection is reset, which can happen if the server closes with bytes still unread; one
        // byte of answer would fail the test.
        EXPECT_LE(read(connection, &byte, 1), 0); // the server closes it
        close(connection);
    }
    close(run_folder);
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// A root far deeper than a socket path can hold still works.
TEST(DeepRoot, DeviceWorksUnderARootLongerThanASocketPath) {
    TemporaryFolder folder("tapdock-deep");
    fs::path root = folder.path();
    // Linux allows 108 bytes for a socket path. Each round adds 26 characters, the slash included,
    // so the loop ends with a root of 180 to 205 characters, well past that limit.
    while (root.string().size() < 180) {
        root /= "a-rather-long-folder-name";
    }
    root /= "device";
    // This test has no fixture, so it puts the tool and its root in front of each command itself
    // and has to start and stop its own device.
    auto devsim = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {devsim_path().string(), "--root", root.string()});
        return run_command(arguments);
    };
    ASSERT_EQ(devsim({"start"}).exit_code, 0);
    auto started = devsim({"run", "\\Windows\\tmail.exe", "-service", "\"SMS\""});
    EXPECT_EQ(started.exit_code, 0) << started.err;
    // Waiting for the window shows that a program started on the device, and not only the tool,
    // can work under such a root.
    EXPECT_EQ(devsim({"wait", "window", "Messaging"}).exit_code, 0);
    EXPECT_EQ(devsim({"stop"}).exit_code, 0);
}

// A folder that exists before the device is made in it keeps its mode; the device's run folder
// is its owner's alone.
TEST(ExistingRoot, KeepsItsModeWhenADeviceIsMadeInIt) {
    TemporaryFolder folder("tapdock-existing");
    fs::path root = folder.path() / "device";
    fs::create_directory(root);
    // The mode is set in a second step because the umask cuts down the one given at creation. 0751
    // is an uncommon mode, so a start that reset it to a usual default would be noticed.
    fs::permissions(root, fs::perms(0751));
    std::string tool = devsim_path().string();
    ASSERT_EQ(run_command({tool, "--root", root.string(), "start", "--no-shell"}).exit_code, 0);
    EXPECT_EQ(fs::status(root).permissions(), fs::perms(0751));
    EXPECT_EQ(fs::status(root / "run").permissions(), fs::perms::owner_all);
    EXPECT_EQ(run_command({tool, "--root", root.string(), "stop"}).exit_code, 0);
}

// The global options are accepted before the command and after it, in any mix.
TEST(GlobalOptions, RootGoesBeforeOrAfterTheCommand) {
    TemporaryFolder folder("tapdock-options");
    std::string root = (folder.path() / "device").string();
    std::string tool = devsim_path().string();
    ASSERT_EQ(run_command({tool, "start", "--root", root, "--no-shell"}).exit_code, 0);
    auto before = run_command({tool, "--root", root, "status", "--json"});
    auto after = run_command({tool, "status", "--json", "--root", root});
    ASSERT_EQ(before.exit_code, 0) << before.err;
    ASSERT_EQ(after.exit_code, 0) << after.err;
    // The root in the answer is compared because a tool that ignored the option could still
    // succeed with another device.
    EXPECT_EQ(Json::parse(before.out)["root"], root);
    EXPECT_EQ(Json::parse(after.out)["root"], root);
    EXPECT_EQ(run_command({tool, "stop", "--root", root}).exit_code, 0);
    // The failure shows that the stop, with its option written last, reached the same device as
    // the others.
    EXPECT_NE(run_command({tool, "--root", root, "status"}).exit_code, 0);
    // An empty root must be refused as a wrong command line, not treated as if the option had been
    // left out.
    for (const char* command : {"start", "status"}) {
        auto empty = run_command({tool, "--root", "", command});
        EXPECT_EQ(empty.exit_code, 2) << command;
        EXPECT_NE(empty.err.find("cannot be empty"), std::string::npos) << empty.err;
    }
}

} // namespace
} // namespace tapdock::testing
