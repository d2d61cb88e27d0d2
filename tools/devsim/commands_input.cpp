// Acting on the device from outside: programs, the stylus, messages, the shell, message boxes.
#include "commands.h"
#include "command_words.h"

#include "../../platform/common/text.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace devsim {

namespace {

namespace protocol = device::protocol;

} // namespace

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. The whole text has to be a number, so "12ab" gives nothing, as do an empty text and a
// value beyond 64 signed bits.
std::optional<long long> parse_number(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success; a stale ERANGE would make a
    // good number look too large.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

// Gives an exit code, 0 once the device has answered, so callers can pass a failure straight on.
// It takes an open connection so that tap_on and hold send their whole gesture over one.
int stylus_action(DeviceConnection& connection, protocol::StylusAction action, int x, int y) {
    return ask_on(connection, protocol::StylusRequest{action, x, y}) ? 0 : 1;
}

int run_program(const std::filesystem::path& root, const std::string& path,
                const std::optional<std::string>& parameters) {
    protocol::ToolStartRequest request;
    request.path = device::to_utf16(path);
    if (parameters) {
        request.parameters = device::to_utf16(*parameters);
    }
    auto reply = ask_device(root, request);
    if (!reply) {
        return 1;
    }
    std::cout << reply->pid << "\n";
    return 0;
}

// A nonzero error in the reply is reported as a missing event; with no reply the result is 1 as
// well, without a message from here.
int signal_event(const std::filesystem::path& root, const std::string& name) {
    auto reply = ask_device(root, protocol::SignalEventRequest{device::to_utf16(name)});
    if (reply && reply->error != 0) {
        report("no event named \"" + name + "\" on the device");
        return 1;
    }
    return reply ? 0 : 1;
}

// `action` must be one of the keys of stylus_words, as the lookup has no fallback for another
// word.
int stylus(const std::filesystem::path& root, const std::string& action, int x, int y) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    return stylus_action(*connection, stylus_words.at(action), x, y);
}

// Each touch is answered before the next is sent, so two taps arrive as Down, Up, Down, Up. The
// first failure ends the sequence, and a count of zero or less sends nothing.
int tap_on(DeviceConnection& connection, int x, int y, int taps) {
    for (int tap = 0; tap < taps; ++tap) {
        if (int failed = stylus_action(connection, protocol::StylusAction::Down, x, y)) {
            return failed;
        }
        if (int failed = stylus_action(connection, protocol::StylusAction::Up, x, y)) {
            return failed;
        }
    }
    return 0;
}

int tap(const std::filesystem::path& root, int x, int y, int taps) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    return tap_on(*connection, x, y, taps);
}

int hold(const std::filesystem::path& root, int x, int y, int milliseconds) {
    // Checked before connecting, so a bad duration never leaves the stylus down. The limit is ten
    // minutes, and 2 marks a wrong argument as against 1 for a failed request.
    if (milliseconds < 0 || milliseconds > 600000) {
        report("--ms must be between 0 and 600000");
        return 2;
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    if (int failed = stylus_action(*connection, protocol::StylusAction::Down, x, y)) {
        return failed;
    }
    // The user's hand: the stylus stays down this long.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return stylus_action(*connection, protocol::StylusAction::Up, x, y);
}

// The message number must fit 32 bits unsigned, since the cast below would silently cut a larger
// one. The handle and WPARAM may be negative and wrap: -1 becomes 64 set bits. Written as
// 0xFFFFFFFFFFFFFFFF the same value is refused, because parse_number reads signed numbers.
int send_message(const std::filesystem::path& root, const std::string& window,
                 const std::string& message, const std::string& wparam, const std::string& lparam) {
    auto handle = parse_number(window);
    auto number = parse_number(message);
    auto first = parse_number(wparam);
    auto second = parse_number(lparam);
    if (!handle || !number || !first || !second || *number < 0 || *number > 0xFFFFFFFFll) {
        report("HWND, MSG, WPARAM and LPARAM are numbers (decimal or 0x hexadecimal)");
        return 2;
    }
    protocol::ToolSendRequest request{
        static_cast<std::uint64_t>(*handle), static_cast<std::uint32_t>(*number),
        static_cast<std::uint64_t>(*first), static_cast<std::int64_t>(*second)};
    auto reply = ask_device(root, request);
    if (!reply) {
        return 1;
    }
    std::cout << reply->result << "\n";
    return 0;
}

int shell_command(const std::filesystem::path& root, protocol::ShellCommand command) {
    return ask_device(root, protocol::ShellCommandRequest{command}) ? 0 : 1;
}

// `answer` must be a key of answer_words; the lookup has no fallback.
int answer(const std::filesystem::path& root, const std::string& answer) {
    return ask_device(root, protocol::AnswerRequest{answer_words.at(answer)}) ? 0 : 1;
}

int inject_fault(const std::filesystem::path& root, protocol::Fault what, unsigned count) {
    return ask_device(root, protocol::ToolFaultRequest{what, count}) ? 0 : 1;
}

} // namespace devsim
