// What devsim prints, as a script reads it: refusals on stderr with the devsim: prefix and no
// output that looks like success, window texts quoted so that they split back, the status in
// words, empty listings that say so, help that names every word a command takes.
#include "device_fixture.h"

#include <filesystem>
#include <fstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Takes its words by value because it puts the program and the root in front of them. The root
// names no device, so what passes through here has to be answered from the command line alone.
CommandResult devsim_without_device(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {devsim_path().string(), "--root", "/nonexistent"});
    return run_command(arguments);
}

TEST(DeviceToolCommandLine, WrongWordsAreRefusedWithThePrefixAndWhereTheHelpIs) {
    // The last case is an unquoted \My Documents path as a shell would split it: the first word,
    // My, is taken for the device path and lacks its backslash.
    const struct {
        std::vector<std::string> words;
        const char* said;
    } cases[] = {
        {{"wait", "idle", "--timeout", "soon"}, "\"soon\" is not a number from 0 to 86400"},
        {{"hold", "10"}, "Y is required"},
        {{"pull", "My", "Documents", "x"}, "begins with a backslash"},
    };
    for (const auto& entry : cases) {
        auto result = devsim_without_device(entry.words);
        EXPECT_EQ(result.exit_code, 2) << entry.words[0];
        EXPECT_TRUE(result.err.starts_with("devsim: ")) << result.err;
        EXPECT_NE(result.err.find(entry.said), std::string::npos) << result.err;
        // The hint names the command that was refused, for example "devsim hold --help" for the
        // second case.
        EXPECT_NE(result.err.find("devsim " + entry.words[0] + " --help"), std::string::npos)
            << result.err;
        // A script that reads only the output must not find anything there to take for a result.
        EXPECT_EQ(result.out, "");
    }
}

TEST(DeviceToolCommandLine, EachCommandsHelpNamesItsValuesAndTheRootOption) {
    // A command stands here once for each text its help must contain, which is why run has two
    // rows.
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"wait", "--timeout SECONDS"},
        {"hold", "--ms N"},
        {"screenrecord", "--max-seconds SECONDS"},
        {"run", "WORDS..."},
        {"run", "--root DIR"},
        {"status", "--root DIR"},
    };
    for (const auto& entry : cases) {
        auto help = devsim_without_device({entry.command, "--help"});
        // Help that was asked for is a success and goes to the output, unlike the refusals above,
        // which go to the error stream.
        EXPECT_EQ(help.exit_code, 0) << entry.command;
        EXPECT_NE(help.out.find(entry.shown), std::string::npos)
            << entry.command << " --help lacks " << entry.shown << ":\n"
            << help.out;
    }
}

class ScriptOutput : public DeviceTest {};

TEST_F(ScriptOutput, UninstallOfAnUnknownNamePrintsNoPid) {
    auto refused = devsim({"uninstall", "NoSuchApplication"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "") << "a pid on the output reads as an installer at work";
    EXPECT_NE(refused.err.find("the installer refused"), std::string::npos) << refused.err;
}

TEST_F(ScriptOutput, AnEventNeitherTheDeviceNorAProgramLoggedIsRefusedWithTheKnownOnes) {
    devsim_ok({"run", "\\Windows\\tmail.exe", "-service", "SMS", "-to", "John"});
    // The event comes from the program, not the device, so it has to be in the log before the loop
    // asks for it by name.
    wait_log("messaging-compose");
    const struct {
        const char* event;
        int exit_code;
    } cases[] = {{"window-shown", 0}, {"messaging-compose", 0}, {"gesture", 0}, {"NOSUCH", 2}};
    for (const auto& entry : cases) {
        auto result = devsim({"log", "--event", entry.event});
        EXPECT_EQ(result.exit_code, entry.exit_code) << entry.event << ": " << result.err;
        // The refusal must offer the names of both kinds, the device's own events and the one
        // tmail has just logged.
        if (entry.exit_code == 2) {
            EXPECT_EQ(result.out, "");
            for (const char* known : {"window-shown", "process-start", "messaging-compose"}) {
                EXPECT_NE(result.err.find(known), std::string::npos) << result.err;
            }
        }
    }
}

TEST_F(ScriptOutput, WindowsQuotesAWindowsTextSoThatItSplitsBack) {
    // tmail's window text is: New SMS message to "TO": "BODY".
    devsim_ok(
        {"run", "\\Windows\\tmail.exe", "-service", "SMS", "-to", "Jo \"J\"", "-body", "a\\b"});
    wait_window("Messaging");
    std::string listed = devsim_ok({"windows"});
    // Quotes inside the text get a backslash and a backslash is doubled, so Jo "J" is listed as Jo
    // \"J\" and a\b as a\\b. The spaces at both ends of the expected string pin the text as a
    // field of its own.
    EXPECT_NE(
        listed.find(" Messaging \"New SMS message to \\\"Jo \\\"J\\\"\\\": \\\"a\\\\b\\\"\" "),
        std::string::npos)
        << listed;
}

TEST_F(ScriptOutput, StatusShowsTheDisplayInWords) {
    std::string status = devsim_ok({"status"});
    // The leading newline requires the display to begin a line of its own.
    EXPECT_NE(status.find("\ndisplay: qvga portrait 240x320, "), std::string::npos) << status;
    // A brace would mean that a JSON object had been printed as it stands.
    EXPECT_EQ(status.find('{'), std::string::npos) << status;
}

TEST_F(ScriptOutput, EmptyListingsSaySo) {
    EXPECT_NE(devsim_ok({"apps"}).find("no applications installed"), std::string::npos);
    EXPECT_NE(devsim_ok({"snapshot", "list"}).find("no snapshots"), std::string::npos);
    // With --json the empty list stays valid JSON, without the sentence meant for people.
    EXPECT_EQ(devsim_ok({"apps", "--json"}), "[]\n");
}

TEST_F(ScriptOutput, AnUnquotedDevicePathGetsTheBackslashHint) {
    // \Windows\tmail.exe as an unquoted shell word.
    auto pulled = devsim({"pull", "Windowstmail.exe", (folder_->path() / "out").string()});
    // The code is 1 here, not the 2 of a misused command line, and the hint comes with it.
    EXPECT_EQ(pulled.exit_code, 1);
    EXPECT_NE(pulled.err.find("begins with a backslash"), std::string::npos) << pulled.err;
    auto quoted = devsim({"pull", "\\No Such Folder", (folder_->path() / "out").string()});
    EXPECT_EQ(quoted.exit_code, 1);
    // This path has its backslash and is merely absent, so the hint would mislead.
    EXPECT_EQ(quoted.err.find("backslash"), std::string::npos) << quoted.err;
}

TEST_F(ScriptOutput, ReplayPrintsItsOwnLineAndNoneOfItsCommands) {
    fs::path recording = folder_->path() / "run.txt";
    // The file holds the path in quotes with doubled backslashes, which splitting the line turns
    // back into single ones. The unnamed stream closes at the end of the statement, so the line is
    // on disk before replay reads it.
    std::ofstream(recording) << "run \"\\\\Windows\\\\tmail.exe\" -service SMS -to John\n";
    auto replayed = devsim({"replay", recording.string(), "--fast"});
    EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
    // An exact match, so any output of the replayed run command would fail it.
    EXPECT_EQ(replayed.out, "replayed " + recording.string() + "\n");
    // Shows that the command really ran, since replay prints nothing of it.
    wait_log("messaging-compose");
}

} // namespace
} // namespace tapdock::testing
