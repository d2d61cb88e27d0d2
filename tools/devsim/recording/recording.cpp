/*
 * Turns logged input into command lines and splits such lines back into words. Recorder::take
 * sends an input through command_for_input and its table, then keeps the result back in held_, or
 * in down_ for a stylus put down, until a later entry or finish releases it. A refusal removes the
 * command that is still kept back, and window events update shown_, from which the next command's
 * waits are made. Entries must therefore arrive in log order, with finish called after the last
 * one.
 */
#include "recording.h"

#include "../device/command_words.h"

#include "../../../platform/common/command_line.h"
#include "../../../platform/protocol/protocol.h"

#include <algorithm>
#include <cstdio>

namespace devsim {

namespace {

namespace protocol = device::protocol;

// An empty word needs quotes because split_words would otherwise see nothing there. The comparison
// is made on an unsigned byte, since with a signed char the bytes of UTF-8 text would be negative
// and count as control characters.
bool needs_quotes(std::string_view word) {
    return word.empty() || std::any_of(word.begin(), word.end(), [](char character) {
               auto byte = static_cast<unsigned char>(character);
               return byte <= ' ' || byte == 0x7F || character == '"' || character == '\\' ||
                      character == '#';
           });
}

int hex_digit(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return -1;
}

// The quoted word that starts at `at` (just past its opening quote); `at` ends past the closing
// quote.
device::Result<std::string> quoted_word(std::string_view line, std::size_t& at) {
    std::string word;
    while (at < line.size()) {
        char character = line[at++];
        if (character == '"') {
            return word;
        }
        if (character != '\\') {
            word += character;
            continue;
        }
        // A backslash that ends the line has nothing to escape, so it is reported as an unclosed
        // quote.
        if (at == line.size()) {
            break;
        }
        char escaped = line[at++];
        switch (escaped) {
            case '\\':
            case '"':
                word += escaped;
                break;
            case 'n':
                word += '\n';
                break;
            case 'r':
                word += '\r';
                break;
            case 't':
                word += '\t';
                break;
            case 'x': {
                // Both digits are checked against the end of the line before they are read. For
                // \x1b they are 1 and 11, which gives 1 * 16 + 11 = 27.
                int high = at < line.size() ? hex_digit(line[at]) : -1;
                int low = at + 1 < line.size() ? hex_digit(line[at + 1]) : -1;
                if (high < 0 || low < 0) {
                    return device::Failure{0, "\\x needs two hexadecimal digits"};
                }
                word += static_cast<char>(high * 16 + low);
                at += 2;
                break;
            }
            default:
                return device::Failure{0, std::string("unknown escape \\") + escaped +
                                              " in quotes (a backslash is written \\\\)"};
        }
    }
    return device::Failure{0, "a quote is not closed"};
}

// A value that is not a number throws here, as at() does for a missing field; Recorder::take
// passes both on to its caller.
std::string number_text(const Json& value) {
    return std::to_string(value.get<std::int64_t>());
}

// An action with no word in the table gives nothing, and take_input then keeps the entry as a
// comment instead of a command.
std::optional<std::string> stylus_command(const Json& entry) {
    auto action = word_for(stylus_words, static_cast<protocol::StylusAction>(entry.at("action")));
    if (!action) {
        return std::nullopt;
    }
    return "stylus " + *action + " " + number_text(entry.at("x")) + " " +
           number_text(entry.at("y"));
}

// Type is handled apart because it carries text, which may hold spaces or quotes and so has to be
// quoted; the other keys are looked up by word.
std::optional<std::string> key_command(const Json& entry) {
    auto key = static_cast<protocol::HardwareKey>(entry.at("key"));
    if (key == protocol::HardwareKey::Type) {
        return "type " + quote_word(entry.at("text").get<std::string>());
    }
    auto word = word_for(key_words, key);
    return word ? std::optional("key " + *word) : std::nullopt;
}

std::optional<std::string> answer_command(const Json& entry) {
    auto word = word_for(answer_words, entry.at("answer").get<int>());
    return word ? std::optional("answer " + *word) : std::nullopt;
}

std::optional<std::string> run_command(const Json& entry) {
    std::string command = "run " + quote_word(entry.at("path").get<std::string>());
    // Parameters that are absent or not a string, such as null, leave a command with the path
    // alone.
    if (entry.contains("parameters") && entry.at("parameters").is_string()) {
        // As words, which `run` joins into the same command line again.
        for (const auto& word : device::command_line_words(
                 std::string_view(entry.at("parameters").get_ref<const std::string&>()))) {
            command += " " + quote_word(word);
        }
    }
    return command;
}

std::optional<std::string> rotate_command(const Json& entry) {
    auto word = word_for(orientation_words, entry.at("landscape").get<bool>());
    return word ? std::optional("rotate " + *word) : std::nullopt;
}

// The devsim commands that change the device without a request of their own standing for them
// (commands.h's note_for_recordings), and the check `devsim mark` writes: the words the tool
// gave, when they name one of them.
std::optional<std::string> recorded_command(const Json& entry) {
    // The line is split only to check its first word. Text that does not split, is blank or starts
    // with another word gives nothing, so it never becomes a command in the recording.
    const auto& command = entry.at("command").get_ref<const std::string&>();
    auto words = split_words(command);
    constexpr std::string_view recorded[] = {"install", "uninstall", "push", "kill", "expect"};
    if (!words || words->empty() ||
        std::find(std::begin(recorded), std::end(recorded), words->front()) == std::end(recorded)) {
        return std::nullopt;
    }
    // Returned unchanged: note_for_recordings has already quoted each word, and quoting again
    // would alter them.
    return command;
}

using InputCommand = std::optional<std::string> (*)(const Json&);

template <typename Request>
constexpr std::string_view label_of = protocol::RequestTraits<Request>::label;

// Each request that the list of requests marks as a person's input, and the command that does it
// again.
constexpr std::pair<std::string_view, InputCommand> input_commands[] = {
    {label_of<protocol::StylusRequest>, stylus_command},
    {label_of<protocol::ToolKeyRequest>, key_command},
    {label_of<protocol::AnswerRequest>, answer_command},
    {label_of<protocol::ToolStartRequest>, run_command},
    {label_of<protocol::RotateRequest>, rotate_command},
    {label_of<protocol::ToolRecordRequest>, recorded_command},
};

// It is constexpr so that the static_assert below can search the table while compiling.
constexpr bool has_input_command(std::string_view request) {
    return std::any_of(std::begin(input_commands), std::end(input_commands),
                       [request](const auto& entry) { return entry.first == request; });
}

// A new kind of input does not build until the table above gives it its command.
#define DEVSIM_CHECK_INPUT_COMMAND(name, ...)                                                      \
    static_assert(!protocol::RequestTraits<protocol::name##Request>::person_input ||               \
                      has_input_command(#name),                                                    \
                  "the recorder has no command for " #name ", a person's input");
// The table holds labels while this check asks by the request's name, so it passes for a person's
// input only where the two are spelled alike.
DEVICE_REQUESTS(DEVSIM_CHECK_INPUT_COMMAND)
#undef DEVSIM_CHECK_INPUT_COMMAND

bool is_window_event(const std::string& event) {
    return event == "window-shown" || event == "window-hidden" || event == "window-closed";
}

} // namespace

// The inverse of reading a word with split_words: the word a "b" is written as "a \"b\"" and comes
// back the same. Line breaks must be escaped, because a recording holds one command a line.
std::string quote_word(std::string_view word) {
    if (!needs_quotes(word)) {
        return std::string(word);
    }
    std::string quoted = "\"";
    for (char character : word) {
        auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            quoted += '\\';
            quoted += character;
        } else if (character == '\n') {
            quoted += "\\n";
        } else if (character == '\r') {
            quoted += "\\r";
        } else if (character == '\t') {
            quoted += "\\t";
        } else if (byte < ' ' || byte == 0x7F) {
            // Room for the backslash, the x, two digits and the terminating null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            quoted += escaped;
        } else {
            quoted += character;
        }
    }
    return quoted + "\"";
}

// Stops at the first error and returns no words then, so a caller never gets half a command. The
// line tap 10 20 # corner gives the three words tap, 10 and 20.
device::Result<std::vector<std::string>> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        char character = line[at];
        if (character == ' ' || character == '\t' || character == '\r') {
            ++at;
        } else if (character == '#') {
            break;
        } else if (character == '"') {
            ++at;
            auto word = quoted_word(line, at);
            if (!word) {
                return word.failure();
            }
            // After a closing quote only a blank or the end may follow; "a"b is refused, and so is
            // "a"#, although a '#' directly after an unquoted word starts a comment.
            if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
                return device::Failure{0, "a quoted word runs on past its closing quote"};
            }
            words.push_back(std::move(*word));
        } else {
            // The word also ends at a '#', so a#b gives just a, and the next round of the loop
            // treats the rest as a comment. This is why quote_word quotes a word that contains
            // one.
            std::size_t end = line.find_first_of(" \t\r\"#", at);
            end = end == std::string_view::npos ? line.size() : end;
            if (end < line.size() && line[end] == '"') {
                return device::Failure{0, "a quote in the middle of a word"};
            }
            words.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
    return words;
}

// Nothing is returned for an entry without a request name, for a name outside the table, or when
// the chosen function finds no word for a value. A field that is missing throws instead.
std::optional<std::string> command_for_input(const Json& entry) {
    if (!entry.contains("request") || !entry.at("request").is_string()) {
        return std::nullopt;
    }
    const auto request = entry.at("request").get<std::string>();
    for (const auto& [name, command] : input_commands) {
        if (name == request) {
            return command(entry);
        }
    }
    return std::nullopt;
}

std::vector<std::string> Recorder::take(const Json& entry) {
    if (!entry.contains("event") || !entry.at("event").is_string()) {
        return {};
    }
    const auto event = entry.at("event").get<std::string>();
    // Input is the server's to log: an entry a program logged carries its pid.
    if (event == "input" && !entry.contains("pid")) {
        return take_input(entry);
    }
    if (event == "input-refused" && !entry.contains("pid")) {
        return take_refusal(entry.at("input_seq").get<std::uint64_t>());
    }
    if (is_window_event(event) && entry.contains("hwnd") && entry.at("hwnd").is_number_unsigned()) {
        auto hwnd = entry.at("hwnd").get<std::uint64_t>();
        // The old entry goes first for all three events. A window shown again thus moves to the
        // end without being listed twice, and one hidden or closed before the next command leaves
        // no wait that a replay could not meet.
        std::erase_if(shown_, [hwnd](const auto& window) { return window.first == hwnd; });
        if (event == "window-shown") {
            auto text = entry.value("text", std::string());
            // A window without text is known by its class, so that the wait still has a name to
            // look for.
            shown_.emplace_back(hwnd, text.empty() ? entry.value("class", std::string()) : text);
        }
    }
    return {};
}

std::vector<std::string> Recorder::finish() {
    std::vector<std::string> lines;
    if (held_) {
        // Held lines come before the pending stylus, the same order in which take_input writes
        // them.
        lines = std::move(held_->lines);
        held_.reset();
    }
    auto down = release_down();
    lines.insert(lines.end(), down.begin(), down.end());
    return lines;
}

// Called when the pending press can no longer become a tap or hold, for instance because a move
// followed. It empties down_, so the press is written once, behind its own pause and waits.
std::vector<std::string> Recorder::release_down() {
    if (!down_) {
        return {};
    }
    Down down = std::move(*down_);
    down_.reset();
    down.lead_in.push_back("stylus down " + std::to_string(down.x) + " " + std::to_string(down.y));
    return down.lead_in;
}

// Matches the refused input by its sequence number. When neither pending entry has that number,
// nothing is changed or written.
std::vector<std::string> Recorder::take_refusal(std::uint64_t input) {
    // Its pause and waits stay, so that the next command's pause still counts from the one
    // before; only the command goes.
    if (down_ && down_->seq == input) {
        auto lines = std::move(down_->lead_in);
        down_.reset();
        return lines;
    }
    if (held_ && held_->seq == input) {
        auto lines = std::move(held_->lines);
        held_.reset();
        // The command is the last of the held lines, because take_input appends it after the
        // lead-in; what remains is the pause and the waits.
        lines.pop_back();
        return lines;
    }
    return {};
}

std::vector<std::string> Recorder::take_input(const Json& entry) {
    auto seq = entry.at("seq").get<std::uint64_t>();
    auto time_ms = entry.at("time_ms").get<std::int64_t>();
    auto command = command_for_input(entry);
    bool is_stylus = command && entry.at("request") == "Stylus";
    // Move is only a filler for other requests, as are the zero coordinates; the branches below
    // test is_stylus before they use them.
    auto action = is_stylus ? static_cast<protocol::StylusAction>(entry.at("action"))
                            : protocol::StylusAction::Move;
    int x = is_stylus ? entry.at("x").get<int>() : 0;
    int y = is_stylus ? entry.at("y").get<int>() : 0;
    // Read whole (what throws has thrown): whatever came before was taken, since no refusal of
    // it came before this input.
    std::vector<std::string> lines;
    if (held_) {
        lines = std::move(held_->lines);
        held_.reset();
    }
    // Keeps the new lines back and hands out the earlier ones. It moves lines away, so it has to
    // be the last step on each path that uses it.
    auto hold_back = [this, seq, &lines](std::vector<std::string> held) {
        held_ = Held{seq, std::move(held)};
        return std::move(lines);
    };
    // This path leaves last_command_ms_ and down_ alone: the next pause spans the input that
    // cannot be replayed, and a pending press can still become a tap.
    if (!command) {
        // A kind of input this tool cannot give again: kept in the file for the reader.
        return hold_back({std::string(not_replayed) + entry.dump()});
    }
    // Only a lift at the very point of the press joins it. A move in between has already released
    // down_, so a drag stays a series of stylus commands.
    if (down_ && is_stylus && action == protocol::StylusAction::Up && x == down_->x &&
        y == down_->y) {
        std::int64_t held = time_ms - down_->time_ms;
        std::string point = std::to_string(x) + " " + std::to_string(y);
        auto tap = std::move(down_->lead_in);
        down_.reset();
        // Pressed at 1000 and lifted at 1030 is 30 ms, a tap; lifted at 1800 it becomes a hold
        // with --ms 800. The lead-in is that of the press and last_command_ms_ stays at 1000,
        // since pauses count from start to start.
        tap.push_back(held < tap_limit_ms ? "tap " + point
                                          : "hold " + point + " --ms " + std::to_string(held));
        return hold_back(std::move(tap));
    }
    // The pending press is older than this command, so it has to be written before the new pause
    // and waits.
    auto down = release_down();
    lines.insert(lines.end(), down.begin(), down.end());
    auto lead_in = lead_in_at(time_ms);
    if (is_stylus && action == protocol::StylusAction::Down) {
        // The press waits in down_ together with its lead-in, and only the lines before it are
        // returned. Windows that come up from now on belong to the command that follows.
        down_ = Down{seq, x, y, time_ms, std::move(lead_in)};
        return lines;
    }
    lead_in.push_back(*command);
    return hold_back(std::move(lead_in));
}

// Changes state as well as building lines, so it is called once for each command: it moves
// last_command_ms_ on and empties shown_.
std::vector<std::string> Recorder::lead_in_at(std::int64_t time_ms) {
    std::vector<std::string> lines;
    // Commands at 2000 and 2750 give "pause 750". The first command has no pause, nor has one
    // whose time is not later than the last.
    if (last_command_ms_ && time_ms > *last_command_ms_) {
        lines.push_back("pause " + std::to_string(time_ms - *last_command_ms_));
    }
    last_command_ms_ = time_ms;
    std::vector<std::string> names;
    for (const auto& [hwnd, name] : shown_) {
        // Windows that share a name get a single wait, since a second line with the same name
        // would ask for nothing more.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
            lines.push_back("wait window " + quote_word(name));
        }
    }
    // Emptied so that a window is waited for before one command only, not before each later one
    // too.
    shown_.clear();
    return lines;
}

} // namespace devsim
