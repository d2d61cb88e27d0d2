// Acting on the device from outside: programs, the stylus, messages, the shell, message boxes.
#include "programs.h"
#include "input.h"
#include "../device/requests.h"
#include "../device/command_words.h"

#include "../../../platform/common/command_line.h"
#include "../../../platform/common/device_files.h"
#include "../../../platform/common/message_names.h"
#include "../../../platform/common/text.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace devsim {

namespace {

namespace protocol = device::protocol;

} // namespace

// Base 0 lets strtoll choose the radix from the prefix: "0x10" gives 16, "16" gives 16, and a
// leading 0 means octal, so "010" gives 8. A minus sign is accepted, so callers that need a range
// check it themselves.
std::optional<long long> parse_number(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoll leaves errno alone when it succeeds, so a stale ERANGE from an earlier call would
    // reject a good number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 0);
    // The end pointer must have reached the terminator: "12ab" stops at the "a" and is refused, as
    // is a text without digits. ERANGE marks a value that long long cannot hold.
    if (*end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

// Turns the presence of a reply into an exit code, so that tap, tap_on and hold can return a
// nonzero result as it is.
int stylus_action(DeviceConnection& connection, protocol::StylusAction action, int x, int y) {
    return ask_on(connection, protocol::StylusRequest{action, x, y}) ? 0 : 1;
}

namespace {

// The ASCII letters of a text in lower case, for comparing device paths as the device does.
std::string folded(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes of UTF-8 letters are where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// The device file that a path names once the backslashes a host shell took out of it are put
// back: "Windowstmail.exe" for "\Windows\tmail.exe". Nothing when none does.
std::optional<std::string> path_with_backslashes(const std::filesystem::path& root,
                                                 const std::string& path) {
    // A path that still holds a backslash did not lose them to the shell, so there is nothing to
    // restore.
    if (path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::string wanted = folded(path);
    auto file_system = device::DeviceLayout{root}.file_system();
    // With an error code the walk does not throw: a folder that cannot be read ends the loop, and
    // the caller's message just goes without its hint.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(file_system, error), end;
         !error && entry != end; entry.increment(error)) {
        if (!entry->is_regular_file(error)) {
            continue;
        }
        std::string device_path =
            device::to_utf8(device::device_path_of(file_system, entry->path()));
        // The comparison runs the other way round: each device path is stripped as the shell would
        // have done, so "\Windows\tmail.exe" becomes "Windowstmail.exe" and is then folded.
        // Different paths can strip to the same text ("\ab\c" and "\a\bc"); the first one the walk
        // meets is returned.
        std::string joined;
        for (char c : device_path) {
            if (c != '\\') {
                joined += c;
            }
        }
        if (folded(joined) == wanted) {
            return device_path;
        }
    }
    return std::nullopt;
}

} // namespace

int run_program(const std::filesystem::path& root, const std::string& path,
                const std::vector<std::string>& words) {
    protocol::ToolStartRequest request;
    request.path = device::to_utf16(path);
    if (!words.empty()) {
        request.parameters = device::to_utf16(device::command_line_of(words));
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto reply = connection->transact(request);
    // No reply at all means the connection failed; a refusal by the device arrives as a reply with
    // its error text filled in.
    if (!reply) {
        return report_lost(*connection);
    }
    if (!reply->error.empty()) {
        std::string message = reply->error;
        // The walk over the device's files is paid for only after the device has refused the path,
        // and it changes just the message, not the exit code.
        if (auto meant = path_with_backslashes(root, path)) {
            message += " (did the shell take its backslashes? the device has " + *meant +
                       ": quote the path, '" + *meant + "')";
        }
        report(message);
        return 1;
    }
    std::cout << reply->pid << "\n";
    return 0;
}

int signal_event(const std::filesystem::path& root, const std::string& name) {
    auto reply = ask_device(root, protocol::SignalEventRequest{device::to_utf16(name)});
    // A nonzero error in the reply is reported as an unknown event name; a missing reply also ends
    // in 1 but must not be told as that.
    if (reply && reply->error != 0) {
        report("no event named \"" + name + "\" on the device");
        return 1;
    }
    return reply ? 0 : 1;
}

int stylus(const std::filesystem::path& root, const std::string& action, int x, int y) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    return stylus_action(*connection, stylus_words.at(action), x, y);
}

// Sends Down and Up for each tap and waits for each reply before the next action, stopping at the
// first failure. A count of zero or less sends nothing and succeeds.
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
    // The first touch goes out behind the greeting.
    auto down = EarlyRequest::of(protocol::StylusRequest{protocol::StylusAction::Down, x, y});
    // Without a tap to make, no early request is passed, so the device is not touched.
    auto connection = connect_or_report(root, taps > 0 ? &down : nullptr);
    if (!connection) {
        return 1;
    }
    if (taps <= 0) {
        return 0;
    }
    // The reply to the early Down is still outstanding. It is taken here before Up is sent, so
    // that each reply is matched with its own request.
    if (!answer_to<protocol::StylusRequest>(*connection)) {
        return 1;
    }
    if (int failed = stylus_action(*connection, protocol::StylusAction::Up, x, y)) {
        return failed;
    }
    // The first tap is complete by now. With taps = 2, tap_on gets 1 and sends the second Down and
    // Up over the same connection.
    return tap_on(*connection, x, y, taps - 1);
}

int hold(const std::filesystem::path& root, int x, int y, int milliseconds) {
    // Checked before connecting, so that a wrong duration leaves the device untouched. The upper
    // bound is ten minutes.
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

int send_message(const std::filesystem::path& root, const std::string& window,
                 const std::string& message, const std::string& wparam, const std::string& lparam) {
    auto handle = parse_number(window);
    // A known message name wins; other text is tried as a number.
    auto named = device::message_named(message);
    auto number = named ? std::optional<long long>(*named) : parse_number(message);
    auto first = parse_number(wparam);
    auto second = parse_number(lparam);
    // The message must fit 32 unsigned bits before the cast below: 0x100000010 would otherwise be
    // cut to 0x10 and send a different message.
    if (!handle || !number || !first || !second || *number < 0 || *number > 0xFFFFFFFFll) {
        report("HWND, WPARAM and LPARAM are numbers (decimal or 0x hexadecimal); MSG is a number "
               "or a message's name (WM_CLOSE)");
        return 2;
    }
    // A negative window or WPARAM wraps to its 64-bit two's complement, so -1 is sent as
    // 0xFFFFFFFFFFFFFFFF; LPARAM keeps its sign.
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

// The word must be one that answer_words holds; it is looked up before the device is asked.
int answer(const std::filesystem::path& root, const std::string& answer) {
    return ask_device(root, protocol::AnswerRequest{answer_words.at(answer)}) ? 0 : 1;
}

int inject_fault(const std::filesystem::path& root, protocol::Fault what, unsigned count) {
    return ask_device(root, protocol::ToolFaultRequest{what, count}) ? 0 : 1;
}

} // namespace devsim
