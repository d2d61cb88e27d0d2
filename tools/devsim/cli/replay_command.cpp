// `devsim replay`: reads the whole recording first, so that a file with a line this tool does not
// take is refused before anything happens to the device, then gives its commands one by one. A
// recording names only the commands the command table lets it hold (command_table.cpp), read by
// that table's grammar; nothing in it reaches a shell.
#include "replay_command.h"

#include "command_line.h"
#include "command_table.h"

#include "checks/expect.h"
#include "../commands/queries.h"
#include "../commands/input.h"
#include "../device/event_log_reader.h"
#include "../device/requests.h"
#include "../recording/recording.h"

#include "../../../platform/common/device_files.h"

#include "../../../platform/common/text.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>
#include <variant>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;
using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

enum class StylusChange { None, Down, Up };

struct Pause {
    std::chrono::milliseconds length;
};
// What went wrong with a step, said after its file and line; nothing when it went well.
using StepFailure = std::optional<std::string>;
struct Action {
    std::function<StepFailure(const fs::path&)> run;
    StylusChange stylus = StylusChange::None;
    bool keeps_time = false; // a wait: the next pause still counts from the command before it
    bool checks = false;     // a check: looks at the device once it is idle
};
using Step = std::variant<Pause, Action>;

device::Failure usage(const std::string& message) {
    return device::Failure{0, message};
}

constexpr long long longest_pause_ms = 600000;
// How long a replay waits for a window or for the device to be idle: as `devsim wait` by default.
constexpr std::uint32_t wait_limit_ms = 10000;

device::Result<Step> pause_step(const Words& words) {
    auto length = parse_number(words.size() == 2 ? words[1] : "");
    if (words.size() != 2 || !length || *length < 0 || *length > longest_pause_ms) {
        return usage("pause takes MS: \"" + (words.size() == 2 ? words[1] : "") +
                     "\" is not a number from 0 to " + std::to_string(longest_pause_ms));
    }
    return Step{Pause{std::chrono::milliseconds(*length)}};
}

// Waits for what `wait` names, as the recording's own pacing; what it waited for goes into the
// message when it times out.
template <typename Request>
StepFailure wait_for(const fs::path& root, Request wait, const std::string& awaited) {
    wait.timeout_ms = wait_limit_ms;
    CollectedReports reports;
    auto connection = connect_or_report(root);
    auto reply = connection ? connection->transact(wait) : std::nullopt;
    if (!reply) {
        if (connection) {
            report_lost(*connection);
        }
        return reports.text();
    }
    if (!reply->error.empty()) {
        return "timed out after " + std::to_string(wait_limit_ms / 1000) + " s waiting for " +
               awaited;
    }
    return std::nullopt;
}

// How many positional words the command needs.
std::size_t fewest_positionals(const Command& command) {
    std::size_t fewest = 0;
    for (const auto& option : command.options) {
        fewest += option.positional() && option.required ? 1 : 0;
    }
    return fewest;
}

// A line of a recording, by the command table's grammar: one of the commands a recording may
// hold, with its words as the command line takes them.
device::Result<Step> parse_step(const Words& words, const CheckPlace& place) {
    if (words[0] == "pause") {
        return pause_step(words);
    }
    const Command* command = find_command(words[0]);
    if (command == nullptr || command->in_recording == InRecording::No) {
        return usage("\"" + words[0] + "\" is not a command a recording may hold");
    }
    std::size_t given = 0;
    for (std::size_t index = 1; index < words.size() && !words[index].starts_with("--"); ++index) {
        ++given;
    }
    std::size_t fewest = fewest_positionals(*command);
    if (given < fewest) {
        return usage(command->name + " takes " + std::to_string(fewest) + " words after it");
    }
    auto arguments = parse_command(*command, Words(words.begin() + 1, words.end()));
    if (!arguments) {
        return usage(command->name + ": " + arguments.failure().message + " (" +
                     usage_of(*command) + ")");
    }
    Action action;
    if (command->in_recording == InRecording::Pacing) {
        if (arguments->text("WHAT") != "window") {
            return usage("a recording waits only for a window: wait window CLASS-OR-TEXT");
        }
        action.keeps_time = true;
        action.run = [window = arguments->text("SUBJECT"),
                      text = "wait window " +
                             quote_word(arguments->text("SUBJECT"))](const fs::path& root) {
            protocol::WaitForWindowRequest wait{device::to_utf16(window), 0};
            return wait_for(root, wait, "the window " + quote_word(window) + " (" + text + ")");
        };
        return Step{std::move(action)};
    }
    if (command->in_recording == InRecording::Check) {
        action.checks = true;
        action.run = [arguments = *arguments, place](const fs::path& root) {
            return run_check(root, arguments, place);
        };
        return Step{std::move(action)};
    }
    if (command->name == "stylus") {
        const std::string& what = arguments->text("ACTION");
        action.stylus = what == "down" ? StylusChange::Down
                        : what == "up" ? StylusChange::Up
                                       : StylusChange::None;
    }
    action.run = [command, arguments = *arguments](const fs::path& root) -> StepFailure {
        Arguments given = arguments;
        given.root = root;
        CollectedReports reports;
        // What the command prints (the pid of a program it starts) is its own, not the replay's.
        std::ostringstream printed;
        std::streambuf* output = std::cout.rdbuf(printed.rdbuf());
        int failed = command->run(given);
        std::cout.rdbuf(output);
        if (failed == 0) {
            return std::nullopt;
        }
        return reports.text().empty() ? "it failed" : reports.text();
    };
    return Step{std::move(action)};
}

struct NumberedStep {
    std::size_t line = 0;
    std::string text;
    Step step;
};

device::Result<std::vector<NumberedStep>> read_recording(const fs::path& file,
                                                         const CheckPlace& place) {
    std::ifstream input(file);
    if (!input) {
        return device::Failure{0, "cannot read " + file.string()};
    }
    std::vector<NumberedStep> steps;
    std::string line;
    for (std::size_t number = 1; std::getline(input, line); ++number) {
        auto words = split_words(line);
        auto step = words && !words->empty() ? parse_step(*words, place)
                                             : device::Result<Step>(Step{Pause{}});
        if (!words || !step) {
            const auto& failure = !words ? words.failure() : step.failure();
            return device::Failure{0, file.string() + ":" + std::to_string(number) + ": " +
                                          failure.message};
        }
        if (!words->empty()) {
            steps.push_back({number, line, std::move(*step)});
        }
    }
    return steps;
}

// The last sequence number the device's log holds now: a recording's log checks look at what
// comes after it.
std::uint64_t last_log_entry(const fs::path& root) {
    auto reader = EventLogReader::open(device::DeviceLayout{root}.event_log(), 0);
    if (!reader) {
        return 0;
    }
    reader->for_each_line([](std::string_view) {});
    return reader->last_sequence();
}

} // namespace

int replay(const fs::path& root, const fs::path& file, const ReplayOptions& options) {
    bool fast = options.fast;
    CheckPlace place{golden_folder_of(file), options.results, options.update, last_log_entry(root)};
    auto steps = read_recording(file, place);
    if (!steps) {
        report(steps.failure().message);
        return 2;
    }
    if (!connect_or_report(root)) {
        return 1;
    }
    bool stylus_down = false;
    auto last_start = Clock::now();
    auto next_start = last_start;
    for (const auto& [line, text, step] : *steps) {
        if (const auto* pause = std::get_if<Pause>(&step)) {
            // Kept while the stylus is down even when fast: a hold stays as long as it was.
            if (!fast || stylus_down) {
                next_start += pause->length;
            }
            continue;
        }
        const auto& action = std::get<Action>(step);
        auto failed = [&file, line = line](const std::string& message) {
            report(file.string() + ":" + std::to_string(line) + ": " + message);
            return 1;
        };
        // Fast, the next input waits until the programs have done all the last one made them do
        // (a program that hooks the taskbar makes no window to wait for); with the stylus down,
        // the hold's own timing counts instead. A check waits so always: it looks at the device
        // once everything it was given has been done.
        if ((fast || action.checks) && !action.keeps_time && !stylus_down) {
            if (auto failure = wait_for(root, protocol::WaitForIdleRequest{},
                                        "the device to be idle before " + text)) {
                return failed(*failure);
            }
        }
        std::this_thread::sleep_until(next_start);
        auto started = Clock::now();
        if (auto failure = action.run(root)) {
            return failed(action.keeps_time ? *failure : text + ": " + *failure);
        }
        if (!action.keeps_time) {
            last_start = started;
            next_start = started;
        }
        if (action.stylus != StylusChange::None) {
            stylus_down = action.stylus == StylusChange::Down;
        }
    }
    std::cout << "replayed " << file.string() << "\n";
    return 0;
}

} // namespace devsim
