// A recording: a text file of devsim commands, one a line, with `pause MS` lines for the time
// from the start of one command to the start of the next, and `wait window NAME` lines for the
// windows that had come up before a command was given. Words are separated by spaces; a word
// with a space, a quote, a backslash, a '#' or a control character is written in double quotes,
// inside which \\, \", \n, \r, \t and \xHH stand for themselves. A '#' outside quotes starts a
// comment to the end of the line.
#pragma once

#include "../../../platform/common/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

using Json = nlohmann::ordered_json;

// The word as a recording writes it: as it is, or quoted.
std::string quote_word(std::string_view word);
// The words of a line of a recording; none for a blank line or a comment.
device::Result<std::vector<std::string>> split_words(std::string_view line);

// Turns the device's event log, entry by entry, into the lines of a recording. The `input`
// entries give the commands (a stylus put down and lifted at one point becomes `tap` or `hold`);
// `window-shown`, `window-hidden` and `window-closed` give the waits. An input the device
// refused (`input-refused`, which the server logs right after it) is left out: each command is
// held back until the next input or the end shows that it was taken.
class Recorder {
  public:
    // The lines an entry completes, in order. Only the server's own `input` entries count as
    // input; an entry whose fields lack what its kind has, or hold another type, throws
    // nlohmann::json::exception and leaves the recording as it was.
    std::vector<std::string> take(const Json& entry);
    // The lines still held back when the recording stops: the last command, a stylus that is
    // still down.
    std::vector<std::string> finish();

    // How the comment starts that keeps an input no devsim command gives again.
    static constexpr std::string_view not_replayed = "# not replayed: ";
    // Below this, a stylus put down and lifted at one point is written as a tap.
    static constexpr std::int64_t tap_limit_ms = 50;

  private:
    // A stylus put down, held back until what comes next shows whether it was a tap or a hold.
    struct Down {
        std::uint64_t seq = 0;
        int x = 0, y = 0;
        std::int64_t time_ms = 0;
        std::vector<std::string> lead_in; // its pause and waits
    };
    // The last command, with its pause and waits before it, until it is known to be taken.
    struct Held {
        std::uint64_t seq = 0;
        std::vector<std::string> lines;
    };
    // The lines that come before a command given at `time_ms`: the pause since the last one and
    // the waits for the windows that have come up since.
    std::vector<std::string> lead_in_at(std::int64_t time_ms);
    std::vector<std::string> take_input(const Json& entry);
    std::vector<std::string> take_refusal(std::uint64_t input);
    // The stylus still held down, as a command of its own.
    std::vector<std::string> release_down();

    std::optional<std::int64_t> last_command_ms_;
    std::optional<Down> down_;
    std::optional<Held> held_;
    // The top-level windows shown since the last command and still up, in the order they came.
    std::vector<std::pair<std::uint64_t, std::string>> shown_;
};

// The devsim command an `input` entry of the log stands for, or nothing for a request this tool
// has no command for.
std::optional<std::string> command_for_input(const Json& entry);

} // namespace devsim
