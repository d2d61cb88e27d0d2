// devsim as a developer uses it day to day: a mistyped command, run's words, the log's filters on
// a running and a stopped device, kill, send by a message's name, apps, devices, pull to standard
// output, screenshot's name.
#include "background_program.h"
#include "device_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Reads output that holds one JSON value on each line. Empty output gives an empty list; a line
// that is not JSON, a blank one included, throws and fails the test.
std::vector<Json> json_lines(const std::string& text) {
    std::vector<Json> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(Json::parse(line));
    }
    return entries;
}

// Runs without the device fixture, on a root that does not exist: the command word has to be
// judged before any device is needed. The last case ends in a newline right after the quote, which
// proves that no suggestion follows when no command is near.
TEST(DeviceToolCommandLine, AnUnknownCommandIsNamedWithTheNearestOne) {
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"strat", "devsim: unknown command 'strat' (did you mean 'start'?)"},
        {"windwos", "devsim: unknown command 'windwos' (did you mean 'windows'?)"},
        {"devics", "devsim: unknown command 'devics' (did you mean 'devices'?)"},
        {"xyzzyplugh", "devsim: unknown command 'xyzzyplugh'\n"},
    };
    for (const auto& entry : cases) {
        auto result = run_command({devsim_path().string(), "--root", "/nonexistent", entry.typed});
        EXPECT_EQ(result.exit_code, 2) << entry.typed;
        EXPECT_NE(result.err.find(entry.message), std::string::npos) << result.err;
    }
}

class DailyCommands : public DeviceTest {
  protected:
    // The tmail process started with these words; waits for its compose event.
    Json compose(const std::vector<std::string>& words) const {
        // Read before the program starts, so that a compose event from an earlier call in the same
        // test is not taken for this one.
        std::uint64_t before = last_sequence();
        std::vector<std::string> command = {"run", "\\Windows\\tmail.exe"};
        command.insert(command.end(), words.begin(), words.end());
        devsim_ok(command);
        return wait_log("messaging-compose", "", before);
    }
};

TEST_F(DailyCommands, RunGivesEachWordWhole) {
    const std::string body = "say \"hi\" to C:\\dir\\ and \\\"more\\\\";
    Json event = compose({"-service", "SMS", "-to", "John Smith", "-body", body, "-subject", ""});
    EXPECT_EQ(event["service"], "SMS");
    EXPECT_EQ(event["to"], "John Smith");
    EXPECT_EQ(event["body"], body);
    EXPECT_EQ(event["subject"], "");
}

TEST_F(DailyCommands, APathWhoseBackslashesTheShellTookGetsAHint) {
    // What a Unix shell leaves of an unquoted \Windows\tmail.exe. The second name resembles no
    // such path, so its error must not mention backslashes.
    auto result = devsim({"run", "Windowstmail.exe"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("\\Windows\\tmail.exe"), std::string::npos) << result.err;
    auto unrelated = devsim({"run", "nothingsuch.exe"});
    EXPECT_EQ(unrelated.exit_code, 1);
    EXPECT_EQ(unrelated.err.find("backslashes"), std::string::npos) << unrelated.err;
}

// Each filter gives exactly the entries of the whole log it describes, on the running device
// and again once it has stopped.
TEST_F(DailyCommands, TheLogsFiltersOnARunningAndAStoppedDevice) {
    // Two messages that differ in both service and recipient, so a filter on either field has
    // something to take and something to leave.
    compose({"-service", "SMS", "-to", "Ann"});
    compose({"-service", "MMS", "-to", "Bob"});
    int shell = shell_pid();
    // Halfway through the log, so that filtering by number leaves out the early entries. The bound
    // is inclusive, as the predicate's >= shows.
    std::uint64_t middle = last_sequence() / 2;
    // Gives strings without their quotes and other values as JSON text, so that a field can be
    // compared with the plain text typed after FIELD=.
    auto text_of = [](const Json& value) {
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    // Pairs the words given to the log command with a predicate that states the same rule
    // independently. "1h" takes everything, because the device's log is younger than an hour.
    // Fields given twice must both match. The predicates test contains before indexing fields that
    // not every entry has, as a lookup in a const value needs the key to exist.
    const struct {
        std::vector<std::string> words;
        std::function<bool(const Json&)> takes;
    } filters[] = {
        {{"--event", "messaging-compose"},
         [](const Json& e) { return e["event"] == "messaging-compose"; }},
        {{"--pid", std::to_string(shell)},
         [shell](const Json& e) { return e.contains("pid") && e["pid"] == shell; }},
        {{"--since", std::to_string(middle)},
         [middle](const Json& e) { return e["seq"] >= middle; }},
        {{"--since", "1h"}, [](const Json&) { return true; }},
        {{"--field", "service=MMS"},
         [&](const Json& e) { return e.contains("service") && text_of(e["service"]) == "MMS"; }},
        {{"--field", "service=SMS", "--field", "to=Ann"},
         [&](const Json& e) {
             return e.contains("service") && e["service"] == "SMS" && e["to"] == "Ann";
         }},
        {{"--event", "messaging-compose", "--field", "to=Bob", "--after", "1"},
         [](const Json& e) { return e["event"] == "messaging-compose" && e["to"] == "Bob"; }},
    };
    // Called once for each state of the device. It reads the whole log anew each time, since
    // entries are added between the calls. A failed ASSERT leaves only this lambda, so the test
    // still goes on to the other state.
    auto check = [&](const std::string& state) {
        auto everything = json_lines(devsim_ok({"log", "--json"}));
        ASSERT_GT(everything.size(), 4u);
        for (const auto& filter : filters) {
            std::vector<std::string> command = {"log", "--json"};
            command.insert(command.end(), filter.words.begin(), filter.words.end());
            auto shown = json_lines(devsim_ok(command));
            std::vector<Json> expected;
            // Keeps the log's order, so the comparison below also catches entries shown out of
            // order. It relies on no matching entry being logged between the two reads.
            std::copy_if(everything.begin(), everything.end(), std::back_inserter(expected),
                         filter.takes);
            // Without this, a filter that takes nothing would pass by comparing two empty lists.
            EXPECT_FALSE(expected.empty()) << filter.words[1];
            EXPECT_EQ(shown, expected)
                << state << ": " << filter.words[0] << " " << filter.words[1];
        }
        // A duration counts back from the device's time: none of the first entries is in the
        // last millisecond.
        auto recent = json_lines(devsim_ok({"log", "--json", "--since", "0ms"}));
        EXPECT_LT(recent.size(), everything.size()) << state;
        // The human form names numbered values and writes paths as the device does.
        std::string readable = devsim_ok({"log", "--event", "input"});
        EXPECT_NE(readable.find("path=\\Windows\\tmail.exe"), std::string::npos) << readable;
    };
    check("running");
    // Logged as it arrives, so even with no menu bar to take it.
    devsim({"key", "right-soft"});
    std::string keys = devsim_ok({"log", "--event", "input", "--field", "request=ToolKey"});
    EXPECT_NE(keys.find("key=right-soft"), std::string::npos) << keys;
    devsim_ok({"stop"});
    // The log must stay readable, with the same filters, after the device's server has ended.
    check("stopped");
    auto follow = devsim({"log", "--follow", "--json", "--event", "messaging-compose"});
    EXPECT_EQ(follow.exit_code, 0) << "follow on a stopped device shows what is there and ends";
    // Exactly the two messages composed at the start of the test.
    EXPECT_EQ(json_lines(follow.out).size(), 2u);
    // A malformed duration or field is wrong use and exits with 2, even with no device running.
    EXPECT_EQ(devsim({"log", "--since", "soon"}).exit_code, 2);
    EXPECT_EQ(devsim({"log", "--field", "novalue"}).exit_code, 2);
}

TEST_F(DailyCommands, FollowShowsOnlyTheFilteredEntriesAsTheyCome) {
    // "--since 1h" lets the follower show entries already logged when it starts, so the test does
    // not depend on whether it is ready before the messages are composed.
    BackgroundProgram follower({devsim_path().string(), "--root", root_.string(), "log", "--follow",
                                "--json", "--event", "messaging-compose", "--field", "to=Carl",
                                "--since", "1h"});
    // Composed first on purpose: if the recipient filter let it through, it would be the first
    // line read below.
    compose({"-service", "SMS", "-to", "Dora"});
    compose({"-service", "SMS", "-to", "Carl"});
    auto line = follower.next_line();
    ASSERT_TRUE(line);
    Json entry = Json::parse(*line);
    EXPECT_EQ(entry["event"], "messaging-compose");
    EXPECT_EQ(entry["to"], "Carl");
    // Stopping the device ends the follower, so the next read reports the end of its output
    // instead of waiting for another entry.
    devsim_ok({"stop"});
    EXPECT_FALSE(follower.next_line()) << "nothing else passed the filters";
    EXPECT_EQ(follower.wait_exit(), 0);
}

TEST_F(DailyCommands, KillEndsAProcessAtOnceWithItsWindows) {
    // Extra words for kill and the exit code the process must then show: 1 when none is given,
    // otherwise the one asked for.
    for (const auto& [words, exit_code] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{}, 1}, {{"--exit-code", "7"}, 7}}) {
        compose({"-service", "SMS"});
        auto window = top_level_window("Messaging");
        ASSERT_TRUE(window);
        int pid = (*window)["pid"].get<int>();
        std::vector<std::string> command = {"kill", std::to_string(pid)};
        command.insert(command.end(), words.begin(), words.end());
        devsim_ok(command);
        // Looked up at once, without a wait: kill may return only when the process is recorded as
        // ended and its window is gone.
        Json ended = process(pid);
        EXPECT_EQ(ended["state"], "ended");
        EXPECT_EQ(ended["exit_code"], exit_code);
        EXPECT_FALSE(top_level_window("Messaging")) << "its window was destroyed";
        auto again = devsim({"kill", std::to_string(pid)});
        EXPECT_EQ(again.exit_code, 1);
        EXPECT_NE(again.err.find("no running process"), std::string::npos) << again.err;
    }
    // Not a valid process id, so this is wrong use with exit code 2, whereas an id whose process
    // has ended gives 1.
    EXPECT_EQ(devsim({"kill", "0"}).exit_code, 2);
}

// send takes a message by the name the device's headers give it as well as by its number; a
// name the device does not define is a wrong use, refused before anything is sent.
TEST_F(DailyCommands, SendTakesAMessageByNameOrNumber) {
    // WM_CLOSE is 0x10, which is 16, so the first three cases send the same message in three
    // spellings. The lower-case name is refused: names must match the headers' case.
    const struct {
        const char* message;
        int exit_code;
    } cases[] = {{"WM_CLOSE", 0}, {"0x10", 0}, {"16", 0}, {"WM_FROBNICATE", 2}, {"wm_close", 2}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.message);
        // Each round needs a window of its own, because a delivered WM_CLOSE destroys the one it
        // was sent to.
        compose({"-service", "SMS"});
        auto window = top_level_window("Messaging");
        ASSERT_TRUE(window);
        auto sent = devsim({"send", std::to_string((*window)["hwnd"].get<std::uint64_t>()),
                            entry.message, "0", "0"});
        EXPECT_EQ(sent.exit_code, entry.exit_code) << sent.err;
        // The window must be gone exactly when the message was accepted. There is no wait, so send
        // has to return after the window has handled the message.
        EXPECT_EQ(top_level_window("Messaging").has_value(), entry.exit_code != 0);
        if (entry.exit_code != 0) {
            EXPECT_NE(sent.err.find("MSG is a number or a message's name"), std::string::npos)
                << sent.err;
            // A refused message leaves the window open; ending its process keeps the next round
            // from finding this window instead of its own.
            devsim_ok({"kill", std::to_string((*window)["pid"].get<int>())});
        }
    }
}

TEST_F(DailyCommands, AppsListsWhatIsInstalledAfterAnInstallAndAnUninstall) {
    EXPECT_EQ(devsim_ok({"apps", "--json"}), "[]\n");
    // The install command prints the installer's process id and returns while the installer still
    // runs, so the test can answer its dialog and wait for its exit.
    int installer = std::stoi(devsim_ok({"install", (build_folder() / "Tapdock.cab").string()}));
    wait_window("Dialog");
    devsim_ok({"key", "right-soft"});
    // The list is read only after the installer has exited, when the installation is complete.
    ASSERT_EQ(wait_exit(installer), 0);
    Json apps = Json::parse(devsim_ok({"apps", "--json"}));
    ASSERT_EQ(apps.size(), 1u) << apps;
    EXPECT_EQ(apps[0]["name"], "Tapdock");
    EXPECT_EQ(apps[0]["folder"], install_folder);
    EXPECT_NE(std::find(apps[0]["files"].begin(), apps[0]["files"].end(), launcher_path),
              apps[0]["files"].end())
        << apps;
    std::string listed = devsim_ok({"apps"});
    EXPECT_NE(listed.find(std::string("file   ") + launcher_path), std::string::npos) << listed;
    int uninstaller = std::stoi(devsim_ok({"uninstall", "Tapdock"}));
    ASSERT_EQ(wait_exit(uninstaller), 0);
    EXPECT_EQ(devsim_ok({"apps", "--json"}), "[]\n");
}

TEST_F(DailyCommands, DevicesListsEveryRunningDevice) {
    TemporaryFolder others("tapdock-devices");
    // The fixture's own device, already running, and two more whose roots lie in a temporary
    // folder.
    std::vector<fs::path> roots = {root_, others.path() / "second", others.path() / "third"};
    // Runs devsim on a chosen root, where the fixture's devsim uses its own. The command is taken
    // by value because the program and root are put in front of it.
    auto on = [&](const fs::path& root, std::vector<std::string> command) {
        command.insert(command.begin(), {devsim_path().string(), "--root", root.string()});
        return run_command(command);
    };
    ASSERT_EQ(on(roots[1], {"start", "--no-shell", "--display", "vga"}).exit_code, 0);
    ASSERT_EQ(on(roots[2], {"start", "--no-shell", "--landscape"}).exit_code, 0);
    // Keyed by root, so each device is looked up rather than counted and other devices running on
    // the same machine do not disturb the test.
    auto listed = [&] {
        std::map<std::string, Json> by_root;
        for (auto& device : Json::parse(devsim_ok({"devices", "--json"}))) {
            by_root[device["root"].get<std::string>()] = device;
        }
        return by_root;
    };
    auto devices = listed();
    // In the order of roots: the fixture's device is qvga, the second was started as vga, and the
    // third is qvga but in landscape, hence the test for index 2 below.
    const char* displays[] = {"qvga", "vga", "qvga"};
    for (std::size_t index = 0; index < roots.size(); ++index) {
        auto found = devices.find(roots[index].string());
        ASSERT_NE(found, devices.end()) << roots[index];
        // Asks each device itself, so that the list's process id is checked against a second
        // source.
        Json status = Json::parse(on(roots[index], {"status", "--json"}).out);
        EXPECT_EQ(found->second["server_pid"], status["server_pid"]);
        EXPECT_EQ(found->second["display"], displays[index]);
        EXPECT_EQ(found->second["landscape"], index == 2);
        EXPECT_GE(found->second["uptime_ms"].get<long long>(), 0);
    }
    std::string table = devsim_ok({"devices"});
    EXPECT_NE(table.find("vga"), std::string::npos) << table;
    EXPECT_NE(table.find(roots[1].string()), std::string::npos) << table;
    ASSERT_EQ(on(roots[1], {"stop"}).exit_code, 0);
    ASSERT_EQ(on(roots[2], {"stop"}).exit_code, 0);
    // Stopped devices must leave the list while the fixture's device, still running, stays in it.
    devices = listed();
    EXPECT_FALSE(devices.contains(roots[1].string()));
    EXPECT_FALSE(devices.contains(roots[2].string()));
    EXPECT_TRUE(devices.contains(root_.string()));
}

TEST_F(DailyCommands, PullToStandardOutputAndScreenshotsOnlyAsPng) {
    write_device_file("\\My Documents\\note.txt", "line one\nline two\n");
    auto pulled = devsim({"pull", "\\My Documents\\note.txt", "-"});
    EXPECT_EQ(pulled.exit_code, 0) << pulled.err;
    EXPECT_EQ(pulled.out, "line one\nline two\n");
    // "-" means standard output and must not be taken for the name of a file in the working
    // folder.
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_EQ(devsim({"pull", "\\My Documents", "-"}).exit_code, 1) << "a folder is no stream";
    auto picture = root_.parent_path() / "screen.jpg";
    auto refused = devsim({"screenshot", picture.string()});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find(".png"), std::string::npos) << refused.err;
    // The refusal has to come before anything is written, so no file with the wrong extension is
    // left behind.
    EXPECT_FALSE(fs::exists(picture));
}

TEST_F(DailyCommands, InstallRefusesAFileThatIsNoArchiveBeforeStartingAnything) {
    auto text = root_.parent_path() / "README.md";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // devsim reads it.
    std::ofstream(text) << "# not a package\n";
    std::uint64_t before = last_sequence();
    auto refused = devsim({"install", text.string()});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.out, "") << "no installer's pid";
    EXPECT_NE(refused.err.find("takes a CAB archive"), std::string::npos) << refused.err;
    // An install that had reached the device would have logged an input entry after the number
    // taken above; older entries from the start of the device are allowed.
    for (const auto& entry : log()) {
        EXPECT_FALSE(entry["seq"].get<std::uint64_t>() > before && entry["event"] == "input")
            << entry;
    }
}

TEST_F(DailyCommands, ClickRefusesAControlThatIsCoveredOrOffTheScreen) {
    install_package();
    open_settings();
    compose({"-service", "SMS"}); // the messaging window over the settings dialog
    auto covered = devsim({"click", "Tapdock", "1037"});
    EXPECT_EQ(covered.exit_code, 1);
    EXPECT_NE(covered.err.find("covered by Messaging"), std::string::npos) << covered.err;
    // The probe keeps its windows open until FarDone is signalled, so the click is tried while
    // they exist and the probe can then end normally.
    int probe = run(probe_path, "far-windows FarDone");
    wait_log("far-windows-ready");
    auto far = devsim({"click", "Far", "0"});
    EXPECT_EQ(far.exit_code, 1);
    EXPECT_NE(far.err.find("off the screen"), std::string::npos) << far.err;
    devsim_ok({"signal", "FarDone"});
    EXPECT_EQ(wait_exit(probe), 0);
}

TEST_F(DailyCommands, PsIsAlignedAndShowsNoNull) {
    compose({"-service", "SMS"});
    std::string table = devsim_ok({"ps"});
    EXPECT_EQ(table.find("null"), std::string::npos) << table;
    std::istringstream lines(table);
    std::string heading;
    std::getline(lines, heading);
    // The heading fixes the column for all rows below: each path must begin there with its
    // backslash, after a blank that keeps it apart from the column before.
    auto path_column = heading.find("PATH");
    ASSERT_NE(path_column, std::string::npos);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line[path_column], '\\') << "the paths start in one column:\n" << table;
        EXPECT_EQ(line[path_column - 1], ' ') << table;
    }
}

TEST_F(DailyCommands, AWaitThatTimesOutSaysWhatItWaitedFor) {
    // A short limit keeps the test quick, as neither the window nor the log event will ever come.
    auto result = devsim({"wait", "window", "Nothing Like It", "--timeout", "0.2"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("\"Nothing Like It\""), std::string::npos) << result.err;
    auto logged = devsim({"wait", "log", "never-logged", "--timeout", "0.2"});
    EXPECT_NE(logged.err.find("never-logged"), std::string::npos) << logged.err;
}

} // namespace
} // namespace tapdock::testing
