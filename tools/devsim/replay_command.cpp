// `devsim replay`: reads the whole recording first, so that a file with a line this tool does not
// take is refused before anything happens to the device, then gives its commands one by one. A
// recording names only the commands of the table below; nothing in it reaches a shell.
#include "recording_commands.h"

#include "command_words.h"
#include "commands.h"
#include "commands_controls.h"
#include "recording.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <thread>
#include <variant>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;
using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

// What a command does to the stylus, as far as the timing in `replay` needs it. None leaves the
// state as it was, so a stylus move between a down and an up does not end the press.
enum class StylusChange { None, Down, Up };

// A recorded gap. It is no action on the device: `replay` adds its length to the time at which the
// next command may start.
struct Pause {
    std::chrono::milliseconds length;
};
// A command already parsed and checked, ready to run. Its words are copied into `run`, so it does
// not depend on the line it came from.
struct Action {
    // Gives 0 on success; another value stops the replay and becomes its exit code. The root is
    // passed in at the run, so parsing needs no device.
    std::function<int(const fs::path&)> run;
    StylusChange stylus = StylusChange::None;
    bool keeps_time = false; // a wait: the next pause still counts from the command before it
};
using Step = std::variant<Pause, Action>;

// A refusal of the recording's wording. Of such a failure `read_recording` keeps the message and
// puts the file and line number before it.
device::Failure usage(const std::string& message) {
    return device::Failure{0, message};
}

// Both limits are themselves allowed. The cast to int at the end loses nothing as long as the
// caller's limits fit an int, as those below do.
device::Result<int> number(const std::string& word, long long lowest, long long highest) {
    auto value = parse_number(word);
    if (!value || *value < lowest || *value > highest) {
        return usage("\"" + word + "\" is not a number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest));
    }
    return static_cast<int>(*value);
}

// 1048576 in either direction; negative coordinates are accepted too.
constexpr long long coordinate_limit = 1 << 20;
// Ten minutes, the limit for a `pause` and also for the `--ms` of a `hold`.
constexpr long long longest_pause_ms = 600000;

device::Result<int> coordinate(const std::string& word) {
    return number(word, -coordinate_limit, coordinate_limit);
}

// Looks a word up exactly as written. The refusal lists the table's words in the map's sorted
// order, so it stays right when a word is added to the table.
template <typename Value>
device::Result<Value> word_in(const std::map<std::string, Value>& table, const std::string& word) {
    auto found = table.find(word);
    if (found == table.end()) {
        std::string known;
        for (const auto& [name, value] : table) {
            known += (known.empty() ? "" : ", ") + name;
        }
        return usage("\"" + word + "\" is not one of " + known);
    }
    return found->second;
}

// Shared by the commands that act at a point. It reads just words 1 and 2 as X and Y, so a caller
// may pass further words, as `hold` does, but must have X and Y in those places. When both are
// wrong, X is the one reported.
device::Result<Step> point_action(const Words& words,
                                  std::function<int(const fs::path&, int, int)> act) {
    auto x = coordinate(words[1]);
    auto y = coordinate(words[2]);
    if (!x || !y) {
        return (!x ? x : y).failure();
    }
    return Step{Action{[act, x = *x, y = *y](const fs::path& root) { return act(root, x, y); }}};
}

// Zero is allowed and adds no time.
device::Result<Step> pause_step(const Words& words) {
    auto length = number(words[1], 0, longest_pause_ms);
    if (!length) {
        return length.failure();
    }
    return Step{Pause{std::chrono::milliseconds(*length)}};
}

// The line is `stylus ACTION X Y`. The table look-up refuses an unknown action while the file is
// being read; the word itself goes on to `stylus`, and the value found serves to mark the step.
device::Result<Step> stylus_step(const Words& words) {
    auto action = word_in(stylus_words, words[1]);
    if (!action) {
        return action.failure();
    }
    // Leaves the action word out, so that X and Y move from places 2 and 3 to 1 and 2, where
    // `point_action` reads them.
    auto step = point_action(
        {words[0], words[2], words[3]},
        [word = words[1]](const fs::path& root, int x, int y) { return stylus(root, word, x, y); });
    // `point_action` gives an Action whenever it succeeds, so this `get` cannot throw. The mark
    // tells `replay` from when to when pauses must be kept in a fast replay.
    if (step) {
        std::get<Action>(*step).stylus =
            *action == protocol::StylusAction::Down ? StylusChange::Down
            : *action == protocol::StylusAction::Up ? StylusChange::Up
                                                    : StylusChange::None;
    }
    return step;
}

// `tap` and `dbltap` differ only in the count, which the step table passes as 1 or 2.
device::Result<Step> tap_step(const Words& words, int taps) {
    return point_action(
        words, [taps](const fs::path& root, int x, int y) { return tap(root, x, y, taps); });
}

// The step table lets 3 to 5 words through, so the form with 4, such as `hold 10 20 --ms` without
// its number, has to be refused here. Without `--ms` the hold lasts 1000 ms.
device::Result<Step> hold_step(const Words& words) {
    int milliseconds = 1000;
    if (words.size() == 5) {
        if (words[3] != "--ms") {
            return usage("hold takes X Y and --ms N");
        }
        auto given = number(words[4], 0, longest_pause_ms);
        if (!given) {
            return given.failure();
        }
        milliseconds = *given;
    } else if (words.size() != 3) {
        return usage("hold takes X Y and --ms N");
    }
    return point_action(words, [milliseconds](const fs::path& root, int x, int y) {
        return hold(root, x, y, milliseconds);
    });
}

// The step keeps the key value found in the table, not the word, so nothing is left to look up
// during the replay.
device::Result<Step> key_step(const Words& words) {
    auto key = word_in(key_words, words[1]);
    if (!key) {
        return key.failure();
    }
    return Step{Action{[key = *key](const fs::path& root) { return press_key(root, key); }}};
}

// An empty word still counts as a word and passes the count check of `parse_step`, so it is
// refused here.
device::Result<Step> type_step(const Words& words) {
    if (words[1].empty()) {
        return usage("type needs some TEXT");
    }
    return Step{Action{[text = words[1]](const fs::path& root) { return type_text(root, text); }}};
}

// The look-up is there to refuse an unknown answer early; the value found is not used, since
// `answer` takes the word.
device::Result<Step> answer_step(const Words& words) {
    auto answer_number = word_in(answer_words, words[1]);
    if (!answer_number) {
        return answer_number.failure();
    }
    return Step{Action{[word = words[1]](const fs::path& root) { return answer(root, word); }}};
}

device::Result<Step> rotate_step(const Words& words) {
    auto landscape = word_in(orientation_words, words[1]);
    if (!landscape) {
        return landscape.failure();
    }
    return Step{Action{
        [landscape = *landscape](const fs::path& root) { return rotate_screen(root, landscape); }}};
}

// With no third word the parameters stay unset, which `run_program` is given as distinct from an
// empty string. The path is not checked here, so a wrong one shows up only when the step runs.
device::Result<Step> run_step(const Words& words) {
    std::optional<std::string> parameters;
    if (words.size() == 3) {
        parameters = words[2];
    }
    return Step{Action{[path = words[1], parameters](const fs::path& root) {
        return run_program(root, path, parameters);
    }}};
}

// Window and control are taken as they are: whether they exist can be known only when the step
// runs, after the commands before it.
device::Result<Step> click_step(const Words& words) {
    return Step{Action{[window = words[1], control = words[2]](const fs::path& root) {
        return click_control(root, window, control);
    }}};
}

// The fifth word can be nothing but `--double`; any other is refused rather than ignored.
device::Result<Step> select_step(const Words& words) {
    bool double_tap = words.size() == 5;
    if (double_tap && words[4] != "--double") {
        return usage("select takes WINDOW-TEXT CONTROL-ID ITEM-TEXT and --double");
    }
    return Step{Action{
        [window = words[1], control = words[2], item = words[3], double_tap](const fs::path& root) {
            return select_item(root, window, control, item, double_tap);
        }}};
}

// Waits as long as `devsim wait` does by default; quietly, as the recording's own pacing.
device::Result<Step> wait_step(const Words& words) {
    // The word count is already checked, so `words[2]` exists. Other kinds of wait are refused
    // while the file is read.
    if (words[1] != "window") {
        return usage("a recording waits only for a window: wait window CLASS-OR-TEXT");
    }
    // Succeeds only when a reply came and says that the window was found. A reply that says
    // otherwise has its error reported here, and the 1 returned then ends the replay.
    Action wait{[name = words[2]](const fs::path& root) {
        protocol::WaitForRequest request;
        request.target = protocol::WaitTarget::Window;
        request.pattern = name;
        request.timeout_ms = 10000;
        auto reply = ask_device(root, request);
        if (reply && !reply->satisfied) {
            report(reply->error);
        }
        return reply && reply->satisfied ? 0 : 1;
    }};
    // How long the window takes differs from run to run, so this time must not be added to the
    // recorded pauses; see the end of the loop in `replay`.
    wait.keeps_time = true;
    return Step{std::move(wait)};
}

// A command's name, how many words its line may have and what turns them into a step. `parse` is a
// plain function pointer, so a lambda in the table must capture nothing.
struct StepSyntax {
    std::string_view name;
    std::size_t fewest_words, most_words; // the command's own word included
    device::Result<Step> (*parse)(const Words&);
};

// Every command a recording may hold.
constexpr StepSyntax step_syntax[] = {
    {"pause", 2, 2, pause_step},
    {"stylus", 4, 4, stylus_step},
    {"tap", 3, 3, [](const Words& words) { return tap_step(words, 1); }},
    {"dbltap", 3, 3, [](const Words& words) { return tap_step(words, 2); }},
    {"hold", 3, 5, hold_step},
    {"key", 2, 2, key_step},
    {"type", 2, 2, type_step},
    {"answer", 2, 2, answer_step},
    {"run", 2, 3, run_step},
    {"rotate", 2, 2, rotate_step},
    {"click", 3, 3, click_step},
    {"select", 4, 5, select_step},
    {"wait", 3, 3, wait_step},
};

// Needs at least one word, which `read_recording` sees to. The count check comes before `parse`
// because the step functions index their words without checking; a command's lower limit in the
// table must cover the words its function reads unasked.
device::Result<Step> parse_step(const Words& words) {
    for (const auto& syntax : step_syntax) {
        if (syntax.name != words[0]) {
            continue;
        }
        // The message leaves out the command's own word: `select`, with 4 to 5 words, is said to
        // take "3 to 4 words after it".
        if (words.size() < syntax.fewest_words || words.size() > syntax.most_words) {
            return usage(std::string(syntax.name) + " takes " +
                         std::to_string(syntax.fewest_words - 1) +
                         (syntax.fewest_words == syntax.most_words
                              ? ""
                              : " to " + std::to_string(syntax.most_words - 1)) +
                         " words after it");
        }
        return syntax.parse(words);
    }
    return usage("\"" + words[0] + "\" is not a command a recording may hold");
}

// A step with its place and wording in the file, kept for the message when the device refuses it.
struct NumberedStep {
    std::size_t line = 0;
    std::string text;
    Step step;
};

// Gives the steps in file order, or the failure of the first line that is refused; no step is run
// here. An empty recording gives an empty list, which is a success.
device::Result<std::vector<NumberedStep>> read_recording(const fs::path& file) {
    std::ifstream input(file);
    if (!input) {
        return device::Failure{0, "cannot read " + file.string()};
    }
    std::vector<NumberedStep> steps;
    std::string line;
    // Counts from 1 and includes blank lines, so the numbers in messages match those of an editor.
    for (std::size_t number = 1; std::getline(input, line); ++number) {
        auto words = split_words(line);
        // A blank line, or one that could not be split, gets an empty pause in place of a step, so
        // `parse_step` never sees an empty list. The placeholder is not kept: the first case is
        // passed over below and the second is returned as a failure.
        auto step =
            words && !words->empty() ? parse_step(*words) : device::Result<Step>(Step{Pause{}});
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

} // namespace

// Returns 2 when the recording is refused, 1 when the device cannot be reached, and otherwise 0 or
// the code of the command that failed. The recording is read before the connection is tried, so a
// faulty file is reported even without a device.
int replay(const fs::path& root, const fs::path& file, bool fast) {
    auto steps = read_recording(file);
    if (!steps) {
        report(steps.failure().message);
        return 2;
    }
    if (!connect_or_report(root)) {
        return 1;
    }
    // Taken as up at the start; only the recording's own stylus commands change it.
    bool stylus_down = false;
    auto last_start = Clock::now();
    auto next_start = last_start;
    for (const auto& [line, text, step] : *steps) {
        if (const auto* pause = std::get_if<Pause>(&step)) {
            // Kept while the stylus is down even when fast: a hold stays as long as it was.
            if (!fast || stylus_down) {
                // Pauses count from the start of the last command, not its end. If a tap takes 200
                // ms and a pause of 500 follows, the sleep before the next command is about 300
                // ms. Several pauses in a row add up.
                next_start += pause->length;
            }
            continue;
        }
        const auto& action = std::get<Action>(step);
        // Returns at once when the time has passed, as after a command slower than its pause or in
        // a fast replay with the pauses left out.
        std::this_thread::sleep_until(next_start);
        auto started = Clock::now();
        // The first failure ends the replay, since the later commands count on the screen this one
        // should have brought about.
        if (int failed = action.run(root); failed != 0) {
            report(file.string() + ":" + std::to_string(line) + ": the device refused " + text);
            return failed;
        }
        // A wait leaves the schedule alone. With a tap at 0, a pause of 500, a wait that ends at
        // 800 and a pause of 1000, the next command starts at 1500, not 1800. If the wait lasts
        // beyond that, it starts at once.
        if (!action.keeps_time) {
            last_start = started;
            next_start = started;
        }
        // Set after the command has succeeded, so it holds for the pauses that follow a down, up
        // to the next up.
        if (action.stylus != StylusChange::None) {
            stylus_down = action.stylus == StylusChange::Down;
        }
    }
    std::cout << "replayed " << file.string() << "\n";
    return 0;
}

} // namespace devsim
