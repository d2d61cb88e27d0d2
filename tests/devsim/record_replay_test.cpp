// devsim record and replay: a session given through devsim's input commands, recorded, replayed
// on a fresh device to the same events and windows, with its timing or fast; and the ways a
// recording ends and a replay stops.
#include "background_program.h"
#include "normalised_state.h"
#include "package_test.h"

#include "common/command_line.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// A devsim command left running, such as a recording; ended when the object goes.
BackgroundProgram running_devsim(const fs::path& root, std::vector<std::string> arguments) {
    // The list goes in front of the caller's words, so the program and its `--root` come first:
    // {"record", "f"} becomes devsim, --root, the root, record, f. `arguments` is taken by value,
    // so the caller's vector stays as it was.
    arguments.insert(arguments.begin(), {devsim_path().string(), "--root", root.string()});
    return BackgroundProgram(arguments);
}

// Read in binary, so that two settings files compare byte for byte. A file that cannot be opened
// gives an empty string rather than a failure.
std::string contents_of(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// Blank lines are kept and line ends dropped, so the entry at index i is line i + 1 of the file. A
// file that cannot be opened gives no lines.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The commands of a recording without its comments, pauses and waits.
std::vector<std::string> commands_of(const fs::path& file) {
    std::vector<std::string> commands;
    for (const auto& line : lines_of(file)) {
        // A blank line would pass this filter and count as a command. "# busy" followed by "key
        // back" gives just {"key back"}.
        if (!line.starts_with("#") && !line.starts_with("pause ") && !line.starts_with("wait ")) {
            commands.push_back(line);
        }
    }
    return commands;
}

// The number a line such as "hold 10 10 --ms 1003" ends with.
long number_at_end(const std::string& line) {
    // Works for "pause 1510" as for a hold, as both end in milliseconds. A last word that does not
    // start with a number makes stol throw, which fails the test.
    return std::stol(line.substr(line.find_last_of(' ') + 1));
}

// Compared with the "id" of the dialog's children in the `windows` query, and given to `click` as
// text.
constexpr int tap_check_box = 1037;
constexpr int tap_path_field = 1031;
constexpr const char* typed_path = "\\Windows\\tmail.exe";
constexpr int hold_ms = 1000;
// Long enough to tell the two kinds of replay apart: the recorded pause is at least 1500 ms, so a
// fast replay has 750 ms or more in which to pass its "less than half" check.
constexpr auto thinking_pause = std::chrono::milliseconds(1500);

// A device test that records what is done to its device.
class Recorded : public DeviceTest {
  protected:
    // The file has to outlast `erase`, as the replays read it after the device has been erased.
    fs::path recording() const { return folder_->path() / "session.txt"; }

    // What the device shows after a session: its log entries since `after`, and its windows.
    struct Outcome {
        std::vector<Json> log;
        Json windows;
    };
    // Callers take last_sequence() before the session and pass it here. The comparison is strict:
    // with `after` at 40, entry 41 is the first one kept. The windows are those open at the time
    // of this call, so call it before the device is erased or given anything more.
    Outcome outcome_after(std::uint64_t after) const {
        Outcome outcome;
        for (const auto& entry : log()) {
            if (entry["seq"].get<std::uint64_t>() > after) {
                outcome.log.push_back(entry);
            }
        }
        outcome.windows = query("windows");
        return outcome;
    }

    static void expect_same(const Outcome& recorded, const Outcome& replayed,
                            const std::string& how) {
        // One normaliser for each run, used on its log first and then on its windows, so the two
        // runs share no state. Compared raw, the runs would differ in values such as "time_ms".
        StateNormaliser first, second;
        EXPECT_EQ(first.normalised(recorded.log), second.normalised(replayed.log)) << how;
        EXPECT_EQ(first.normalised(recorded.windows), second.normalised(replayed.windows)) << how;
    }
};

// The package is on the device before a recording starts, so these recordings hold no install
// command and each replay needs the package installed beforehand.
class RecordAndReplay : public WithPackage<Recorded> {
  protected:
    // The screen point `click` taps for a control of the settings dialog.
    std::string middle_of(int id) const {
        // The text and the class must both match before the children are searched, and only direct
        // children are looked at.
        for (const auto& window : query("windows")) {
            if (window["text"] != "Tapdock" || window["class"] != "Dialog") {
                continue;
            }
            for (const auto& control : window["children"]) {
                if (control["id"] == id) {
                    const auto& rect = control["rect"];
                    // A rect of [10, 40, 110, 60] gives "60 50", the form in which a recording
                    // writes a tap's point, so that the tests can append it to "tap ".
                    return std::to_string((rect[0].get<int>() + rect[2].get<int>()) / 2) + " " +
                           std::to_string((rect[1].get<int>() + rect[3].get<int>()) / 2);
                }
            }
        }
        // This marks the test failed without ending it; the empty string then fails the comparison
        // with the recorded tap too.
        ADD_FAILURE() << "no control " << id;
        return "";
    }

    // Erases the device, starts it again with the package, and replays the recording on it.
    Outcome replay_on_fresh_device(const std::vector<std::string>& options) {
        // The package is installed before `before` is read, so that the installer's entries stay
        // out of the outcome, as they do on the recorded side.
        devsim_ok({"erase"});
        devsim_ok({"start"});
        install_package();
        std::uint64_t before = last_sequence();
        std::vector<std::string> replay = {"replay", recording().string()};
        replay.insert(replay.end(), options.begin(), options.end());
        auto replayed = devsim(replay);
        // A failed replay does not end the helper: the outcome is still returned, and the
        // comparisons show how far the replay came.
        EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
        return outcome_after(before);
    }

    // The time of the input entry of the request that does `what`, the n-th of its kind.
    static std::int64_t input_time(const Outcome& outcome, const std::string& request,
                                   const std::string& key, const Json& value, int nth = 1) {
        // `nth` stands last in the condition, so it goes down only on an entry that matches in
        // everything else. A hold logs its down and its up with the same "y": nth 1 finds the
        // down, nth 2 the lift.
        for (const auto& entry : outcome.log) {
            if (entry["event"] == "input" && entry["request"] == request && entry[key] == value &&
                --nth == 0) {
                return entry["time_ms"].get<std::int64_t>();
            }
        }
        ADD_FAILURE() << "no input " << request << " " << key << "=" << value.dump();
        return 0;
    }
};

TEST_F(RecordAndReplay, ASessionReplaysOnAFreshDeviceToTheSameEventsAndWindows) {
    BackgroundProgram recorder = running_devsim(root_, {"record", recording().string()});
    // The recorder prints a line once it is recording. Input given before that line could be
    // missing from the file, so each test reads it first.
    ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
    std::uint64_t before = last_sequence();

    run(settings_program);
    // The controls' places can be read only once the dialog is there.
    wait_log("window-shown", "class=Dialog", before);
    // Taken before the clicks, since `click` names a control by its id while the recording holds
    // the screen point that was tapped.
    std::string check_box = middle_of(tap_check_box);
    std::string path_field = middle_of(tap_path_field);
    devsim_ok({"click", "Tapdock", std::to_string(tap_check_box)});
    devsim_ok({"click", "Tapdock", std::to_string(tap_path_field)});
    devsim_ok({"type", typed_path});
    std::this_thread::sleep_for(thinking_pause); // the person looks before holding Start
    devsim_ok({"hold", "10", "10", "--ms", std::to_string(hold_ms)});
    devsim_ok({"record", "--stop"});
    // The file is read after the recorder has ended, so that it is complete.
    EXPECT_EQ(recorder.wait_exit(), 0);
    // Taken before the first replay, which erases this device.
    Outcome recorded = outcome_after(before);

    auto commands = commands_of(recording());
    // An assertion, as the lines below index the five: the run, two taps, the typed text and the
    // hold. The pause and the waits are not counted.
    ASSERT_EQ(commands.size(), 5u) << "the recording:\n" << ::testing::PrintToString(commands);
    EXPECT_EQ(commands[0], "run \"\\\\Program Files\\\\Tapdock\\\\TapdockSettings.exe\"");
    EXPECT_EQ(commands[1], "tap " + check_box);
    EXPECT_EQ(commands[2], "tap " + path_field);
    EXPECT_EQ(commands[3], "type \"\\\\Windows\\\\tmail.exe\"");
    ASSERT_TRUE(commands[4].starts_with("hold 10 10 --ms ")) << commands[4];
    // The hold is written with its measured length, such as 1003, so the length asked for is a
    // lower bound.
    EXPECT_GE(number_at_end(commands[4]), hold_ms);
    auto lines = lines_of(recording());
    auto hold_line = std::find(lines.begin(), lines.end(), commands[4]);
    // Searches backwards from the line just before the hold, so it finds the nearest pause and not
    // one from earlier in the session. The unfiltered lines are needed here, because commands_of
    // drops the pauses.
    auto pause_line =
        std::find_if(std::make_reverse_iterator(hold_line), lines.rend(),
                     [](const std::string& line) { return line.starts_with("pause "); });
    ASSERT_NE(pause_line, lines.rend());
    long recorded_pause = number_at_end(*pause_line);
    EXPECT_GE(recorded_pause, thinking_pause.count());

    // Recorded and replayed, the device checked the box and took the path the same way.
    auto dialog_field = [](const Outcome& outcome, int id) {
        // The first control with the id in any top-level window is taken. Without one the result
        // is a null Json, which equals neither value expected below.
        for (const auto& window : outcome.windows) {
            for (const auto& control : window["children"]) {
                if (control["id"] == id) {
                    return control;
                }
            }
        }
        return Json();
    };
    // Checked on the recorded run itself, so that two runs that both missed the dialog cannot pass
    // by being equally wrong.
    EXPECT_EQ(dialog_field(recorded, tap_check_box)["checked"], 1);
    EXPECT_EQ(dialog_field(recorded, tap_path_field)["text"], typed_path);

    Outcome replayed = replay_on_fresh_device({});
    expect_same(recorded, replayed, "replayed with its timing");
    auto typed = input_time(replayed, "ToolKey", "text", typed_path);
    // The hold at 10 10 is picked out by its y alone, which relies on neither of the taps before
    // it landing at y 10.
    auto held = input_time(replayed, "Stylus", "y", 10);
    auto lifted = input_time(replayed, "Stylus", "y", 10, 2);
    // Up to 20 ms less than the recorded pause is accepted: a pause of 1510 ms passes from 1490 ms
    // on.
    EXPECT_GE(held - typed, recorded_pause - 20) << "the pause before the hold is kept";
    EXPECT_GE(lifted - held, hold_ms);

    Outcome fast = replay_on_fresh_device({"--fast"});
    expect_same(recorded, fast, "replayed fast");
    typed = input_time(fast, "ToolKey", "text", typed_path);
    held = input_time(fast, "Stylus", "y", 10);
    lifted = input_time(fast, "Stylus", "y", 10, 2);
    // With a recorded pause of 1510 ms, the hold must begin less than 755 ms after the typing.
    EXPECT_LT(held - typed, recorded_pause / 2) << "the pause before the hold is left out";
    EXPECT_GE(lifted - held, hold_ms) << "the hold stays a hold";
}

TEST_F(RecordAndReplay, ARecordingEndsOnAnInterruptOrWithTheDeviceAndIsOneAtATime) {
    auto file = recording();
    {
        // The block ends the first recorder's object before another recorder is started on the
        // same file.
        BackgroundProgram recorder = running_devsim(root_, {"record", file.string()});
        ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
        // A different output file, so the refusal comes from the recording that is running on this
        // device and not from the file being in use.
        auto second = devsim({"record", (folder_->path() / "second.txt").string()});
        EXPECT_EQ(second.exit_code, 1);
        EXPECT_NE(second.err.find("runs already (pid " + std::to_string(recorder.pid()) + ")"),
                  std::string::npos)
            << second.err;
        devsim_ok({"tap", "5", "40"});
        // The stylus is still down when the interrupt comes. The tap's down and up are joined into
        // one command, while this down is written by itself.
        devsim_ok({"stylus", "down", "30", "60"});
        kill(recorder.pid(), SIGINT);
        // Exit code 0 shows that the recorder handled the interrupt and finished its file.
        EXPECT_EQ(recorder.wait_exit(), 0);
    }
    EXPECT_EQ(commands_of(file), (std::vector<std::string>{"tap 5 40", "stylus down 30 60"}));
    auto none = devsim({"record", "--stop"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("no recording"), std::string::npos) << none.err;

    // Recording to the same file replaces it: the check at the end finds none of the first
    // recording's commands.
    BackgroundProgram recorder = running_devsim(root_, {"record", file.string()});
    ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
    // The matching down belongs to the recording before, so this one has to write an up that it
    // saw no down for.
    devsim_ok({"stylus", "up", "30", "60"});
    devsim_ok({"key", "back"});
    devsim_ok({"stop"});
    EXPECT_EQ(recorder.wait_exit(), 0);
    EXPECT_EQ(commands_of(file), (std::vector<std::string>{"stylus up 30 60", "key back"}));
}

// Only the server's own entries make a recording: a program that logs what looks like a person's
// input or a window, well formed or not, neither adds a command nor ends the recording.
TEST_F(RecordAndReplay, AProgramsEventsNeitherForgeInputNorEndARecording) {
    auto file = recording();
    BackgroundProgram recorder = running_devsim(root_, {"record", file.string()});
    ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
    // The probe's verb, the event's name and its fields are joined into one command line; the
    // fields go in as a single word, although they hold spaces and quotes.
    auto log_as = [](const std::string& name, const std::string& fields) {
        return device::command_line_of(std::vector<std::string>{"log-as", name, fields});
    };
    // The first is a complete Run request, the second a stylus whose x is text, the third a window
    // whose text is a number.
    const std::string forged[] = {
        log_as("input", "{\"request\":\"Run\",\"path\":\"\\\\Windows\\\\wceload.exe\","
                        "\"parameters\":\"/uninstall Tapdock\"}"),
        log_as("input", "{\"request\":\"Stylus\",\"action\":\"down\",\"x\":\"a\"}"),
        log_as("window-shown", "{\"hwnd\":5,\"text\":7}"),
    };
    for (const auto& command : forged) {
        int pid = run("\\Program Files\\Tapdock\\hostile.exe", command);
        // Each program has ended before the next starts and before the tap, so its events fall
        // within the recording.
        wait_exit(pid);
    }
    // A real tap after the forged events: its presence in the file shows that the recording was
    // still going.
    devsim_ok({"tap", "5", "40"});
    devsim_ok({"record", "--stop"});
    EXPECT_EQ(recorder.wait_exit(), 0);
    std::vector<std::string> others;
    int runs = 0;
    for (const auto& command : commands_of(file)) {
        EXPECT_FALSE(command.starts_with("run \"\\\\Windows")) << command;
        // Counts the runs and collects the rest. The comma and 0 give both branches the type int,
        // which the conditional expression needs.
        command.starts_with("run ") ? ++runs : (others.push_back(command), 0);
    }
    EXPECT_EQ(runs, 3) << "the hostile program's own starts, and nothing it logged";
    EXPECT_EQ(others, std::vector<std::string>{"tap 5 40"});
}

TEST_F(RecordAndReplay, AReplayStopsAtTheFirstCommandTheDeviceRefuses) {
    std::ofstream(recording()) << "# a hand-written session\n"
                                  "tap 5 40\n"
                                  "\n"
                                  "stylus down 5000 5\n"
                                  "key back\n";
    std::uint64_t before = last_sequence();
    auto replayed = devsim({"replay", recording().string()});
    EXPECT_EQ(replayed.exit_code, 1);
    EXPECT_NE(replayed.err.find(recording().string() +
                                ":4: stylus down 5000 5: the point is off the screen"),
              std::string::npos)
        << replayed.err;
    std::vector<std::string> given;
    for (const auto& entry : outcome_after(before).log) {
        if (entry["event"] == "input") {
            // An input without an x would show as "null", so a key given after the refusal would
            // appear in the list as an extra entry.
            given.push_back(entry["request"].get<std::string>() + " " +
                            entry.value("x", Json()).dump());
        }
    }
    // The tap gives two entries, its down and its up. The refused request is logged as an input as
    // well, so it is the last one expected.
    EXPECT_EQ(given, (std::vector<std::string>{"Stylus 5", "Stylus 5", "Stylus 5000"}))
        << "nothing after the refused command";
}

// Input the device did not take is no part of the recording; a replay step that times out says
// so, with its line and what it waited for.
TEST_F(RecordAndReplay, RefusedInputIsLeftOutAndATimedOutStepNamesItsLineAndItsWait) {
    {
        BackgroundProgram recorder = running_devsim(root_, {"record", recording().string()});
        ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
        EXPECT_EQ(devsim({"answer", "ok"}).exit_code, 1) << "no message box is open";
        EXPECT_EQ(devsim({"tap", "5000", "5"}).exit_code, 1) << "off the screen";
        devsim_ok({"tap", "5", "40"});
        // No accepted input follows this refusal, so the recorder has to leave it out with nothing
        // but the stop coming after it.
        EXPECT_EQ(devsim({"answer", "yes"}).exit_code, 1) << "refused as the recording ends";
        devsim_ok({"record", "--stop"});
        EXPECT_EQ(recorder.wait_exit(), 0);
    }
    EXPECT_EQ(commands_of(recording()), std::vector<std::string>{"tap 5 40"});

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // replay reads it.
    std::ofstream(recording()) << "tap 5 40\n"
                                  "wait window \"No Such Window\"\n"
                                  "key back\n";
    std::uint64_t before = last_sequence();
    auto replayed = devsim({"replay", recording().string()});
    EXPECT_EQ(replayed.exit_code, 1);
    EXPECT_NE(replayed.err.find(recording().string() +
                                ":2: timed out after 10 s waiting for the window \"No Such "
                                "Window\" (wait window \"No Such Window\")"),
              std::string::npos)
        << replayed.err;
    // A time-out must not be reported as the device refusing a command.
    EXPECT_EQ(replayed.err.find("refused"), std::string::npos) << replayed.err;
    int inputs = 0;
    for (const auto& entry : outcome_after(before).log) {
        inputs += entry["event"] == "input" ? 1 : 0;
    }
    EXPECT_EQ(inputs, 2) << "the tap's down and up, and not the key after the wait";

    // Fast, each command waits for the device to be idle, which a program busy outside the
    // platform never lets it be.
    before = last_sequence();
    // The log is awaited so that the probe is already stuck when the replay begins; otherwise the
    // device might still count as idle.
    run(probe_path, std::string("stuck"));
    wait_log("probe-stuck", "", before);
    std::ofstream(recording()) << "# busy\nkey back\n";
    // Read again after the probe's start, which is logged as an input itself and would fail the
    // loop below.
    before = last_sequence();
    replayed = devsim({"replay", recording().string(), "--fast"});
    EXPECT_EQ(replayed.exit_code, 1);
    EXPECT_NE(replayed.err.find(recording().string() +
                                ":2: timed out after 10 s waiting for the device to be idle "
                                "before key back"),
              std::string::npos)
        << replayed.err;
    for (const auto& entry : outcome_after(before).log) {
        EXPECT_NE(entry["event"], "input") << "the key was not given";
    }
}

// A device that starts with nothing of Tapdock on it.
class RecordedInstall : public Recorded {
  protected:
    // The log entries a replay must repeat: the input and the windows, in order.
    static Outcome input_and_windows(Outcome outcome) {
        // `outcome` is a copy, so the caller's log stays whole. The windows are not filtered:
        // expect_same still compares them in full.
        std::erase_if(outcome.log, [](const Json& entry) {
            const auto& event = entry["event"];
            return event != "input" && event != "window-shown" && event != "window-hidden" &&
                   event != "window-closed" && event != "message-box";
        });
        return outcome;
    }
};

// Installed from the CAB, the display type answered, a hold on Start (a new SMS, once the
// launcher has hooked the taskbar) and the settings program's About box: replayed fast on an
// erased device, each time the same, however quickly the launcher comes up.
TEST_F(RecordedInstall, AnInstallSessionReplaysFastOnAnErasedDeviceTheSameEachTime) {
    const fs::path package = build_folder() / "Tapdock.cab";
    std::uint64_t before = last_sequence();
    {
        BackgroundProgram recorder = running_devsim(root_, {"record", recording().string()});
        ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
        // `install` prints the installer's pid and returns while the installer still runs, so the
        // question can be answered before its exit is awaited.
        int installer = std::stoi(devsim_ok({"install", package.string()}));
        wait_window("Dialog");            // shown: its activation has been handled
        devsim_ok({"key", "right-soft"}); // the display type question's Ok
        ASSERT_EQ(wait_exit(installer), 0);
        devsim_ok({"wait", "idle"}); // as a person, who sees the launcher is there
        devsim_ok({"hold", "10", "10", "--ms", "800"});
        wait_window("Messaging");
        // The installer has shown a window of class Dialog too. Waiting from this point on keeps
        // wait_log from taking that earlier entry for the settings program's.
        std::uint64_t opened = last_sequence();
        run(settings_program);
        wait_log("window-shown", "class=Dialog", opened);
        devsim_ok({"wait", "idle"});
        for (const char* key : {"right-soft", "down", "down", "enter"}) {
            devsim_ok({"key", key});
        }
        // The box is left open, so it belongs to the windows that each replay has to end with.
        EXPECT_EQ(wait_log("message-box", "", opened)["caption"], "About");
        devsim_ok({"record", "--stop"});
        EXPECT_EQ(recorder.wait_exit(), 0);
    }
    Outcome recorded = input_and_windows(outcome_after(before));
    auto commands = commands_of(recording());
    // The install, its answer, the hold, the run and the four keys make eight.
    ASSERT_EQ(commands.size(), 8u) << ::testing::PrintToString(commands);
    EXPECT_TRUE(commands[0].starts_with("install ")) << commands[0];
    // An absolute path lets the recording be replayed from any working folder.
    EXPECT_NE(commands[0].find(fs::absolute(package).lexically_normal().string()),
              std::string::npos)
        << "by the package's absolute host path: " << commands[0];
    EXPECT_EQ(commands[0].find("\\\\Temp"), std::string::npos)
        << "the copy into \\Temp is install's own: " << commands[0];
    EXPECT_EQ(commands[1], "key right-soft");
    EXPECT_TRUE(commands[2].starts_with("hold 10 10 --ms ")) << commands[2];
    EXPECT_EQ(commands[3], "run \"\\\\Program Files\\\\Tapdock\\\\TapdockSettings.exe\"");
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 4, commands.end()),
              (std::vector<std::string>{"key right-soft", "key down", "key down", "key enter"}));

    constexpr int replays = 10;
    for (int replay = 1; replay <= replays; ++replay) {
        // The package is not installed here: the recording's own first command does that.
        devsim_ok({"erase"});
        devsim_ok({"start"});
        std::uint64_t start = last_sequence();
        auto replayed = devsim({"replay", recording().string(), "--fast"});
        // An assertion, so the first replay that fails ends the test instead of being followed by
        // the rest.
        ASSERT_EQ(replayed.exit_code, 0) << "replay " << replay << ": " << replayed.err;
        expect_same(recorded, input_and_windows(outcome_after(start)),
                    "replay " + std::to_string(replay));
    }
}

// Installed, the display type answered, the settings program's check box and path changed and
// saved through its menu, with the "Save settings?" box answered: the commands given one after
// the other with nothing between them. The recording waits for the box before its answer, and
// replayed fast on an erased device it gives the same windows and the same settings file.
TEST_F(RecordedInstall, ASessionThatAnswersAConfirmationAndSavesReplaysFastTheSameEachTime) {
    const fs::path package = build_folder() / "Tapdock.cab";
    const std::string settings_file = "\\Program Files\\Tapdock\\settings.ini";
    std::uint64_t before = last_sequence();
    {
        BackgroundProgram recorder = running_devsim(root_, {"record", recording().string()});
        ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
        int installer = std::stoi(devsim_ok({"install", package.string()}));
        // Given without waiting for the dialog first, unlike in the test above: the commands
        // themselves must hold when they follow straight on each other.
        devsim_ok({"key", "right-soft"});
        ASSERT_EQ(wait_exit(installer), 0);
        devsim_ok({"run", settings_program});
        devsim_ok({"click", "Tapdock", std::to_string(tap_check_box)});
        devsim_ok({"click", "Tapdock", std::to_string(tap_path_field)});
        devsim_ok({"type", typed_path});
        devsim_ok({"menu", "Menu", "Save"});
        devsim_ok({"answer", "yes"});
        devsim_ok({"record", "--stop"});
        EXPECT_EQ(recorder.wait_exit(), 0);
    }
    // Given after the recording has ended, so it is no part of the file; the replays below wait in
    // the same way before they are compared.
    devsim_ok({"wait", "idle"}); // the session's end: the settings program has closed
    Outcome recorded = input_and_windows(outcome_after(before));
    // Read before the first `erase`, as the file every replay has to reproduce.
    auto saved = contents_of(host_path(settings_file));
    EXPECT_NE(saved.find("tmail.exe"), std::string::npos) << saved;
    auto lines = lines_of(recording());
    auto answer = std::find(lines.begin(), lines.end(), "answer yes");
    ASSERT_NE(answer, lines.end()) << ::testing::PrintToString(lines);
    // The search stops at the answer, so a wait that comes later does not count, and `answer` is
    // what it returns when there is none.
    auto box_wait = std::find(lines.begin(), answer, "wait window \"Save settings?\"");
    EXPECT_NE(box_wait, answer) << "the box is waited for before its answer: "
                                << ::testing::PrintToString(lines);

    constexpr int replays = 3;
    for (int replay = 1; replay <= replays; ++replay) {
        devsim_ok({"erase"});
        devsim_ok({"start"});
        std::uint64_t start = last_sequence();
        auto replayed = devsim({"replay", recording().string(), "--fast"});
        ASSERT_EQ(replayed.exit_code, 0) << "replay " << replay << ": " << replayed.err;
        devsim_ok({"wait", "idle"});
        expect_same(recorded, input_and_windows(outcome_after(start)),
                    "replay " + std::to_string(replay));
        EXPECT_EQ(contents_of(host_path(settings_file)), saved) << "replay " << replay;
    }
}

TEST_F(RecordAndReplay, AFileWithALineNoRecordingHoldsIsRefusedBeforeAnythingHappens) {
    // The first two lines would create this file if they reached a shell, so its absence at the
    // end shows that neither was run.
    auto planted = folder_->path() / "planted";
    struct Case {
        std::string line;
        const char* reason;
    };
    // `stop` and `erase` are devsim commands, yet a recording may not hold them. `kill` is refused
    // for its missing word, so with a pid it is a command that a recording may hold.
    const Case cases[] = {
        {"sh -c \"touch " + planted.string() + "\"", "not a command a recording may hold"},
        {"$(touch " + planted.string() + ")", "not a command a recording may hold"},
        {"stop", "not a command a recording may hold"},
        {"kill", "takes 1 words"},
        {"erase", "not a command a recording may hold"},
        {"tap 1", "takes 2 words"},
        {"tap one 2", "not a number"},
        {"pause -5", "not a number"},
        {"hold 1 2 --seconds 3", "--ms"},
        {"key escape", "not one of"},
        {"wait log process-start", "waits only for a window"},
        {"type \"unclosed", "not closed"},
    };
    for (const auto& [line, reason] : cases) {
        std::ofstream(recording()) << "tap 5 40\n" << line << "\n";
        std::uint64_t before = last_sequence();
        auto replayed = devsim({"replay", recording().string()});
        // Exit code 2 is for a file that cannot be replayed at all; a replay that stops on its way
        // gives 1.
        EXPECT_EQ(replayed.exit_code, 2) << line;
        EXPECT_NE(replayed.err.find(recording().string() + ":2: "), std::string::npos)
            << line << ": " << replayed.err;
        EXPECT_NE(replayed.err.find(reason), std::string::npos) << line << ": " << replayed.err;
        EXPECT_EQ(last_sequence(), before) << line << ": nothing was given to the device";
    }
    EXPECT_FALSE(fs::exists(planted));
}

} // namespace
} // namespace tapdock::testing
