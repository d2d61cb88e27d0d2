// The device tool's input: the stylus, messages, the shell's commands, the answer to a message
// box, turning the screen, faults and events. Each returns the tool's exit code: 0 on success, 1
// when the device refused or failed, 2 for a wrong use of the tool.
#pragma once

#include "../device/connection.h"

#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

int signal_event(const std::filesystem::path& root, const std::string& name);

struct WaitOptions {
    std::string target; // exit, window, log
    std::string subject;
    std::string field;
    std::uint64_t after = 0;
    double timeout_seconds = 10;
};
int wait_for(const std::filesystem::path& root, const WaitOptions& options);

int stylus(const std::filesystem::path& root, const std::string& action, int x, int y);
// One tap, or two in a row, which the device takes for a double tap.
int tap(const std::filesystem::path& root, int x, int y, int taps = 1);
int tap_on(DeviceConnection& connection, int x, int y, int taps);
int hold(const std::filesystem::path& root, int x, int y, int milliseconds);
int send_message(const std::filesystem::path& root, const std::string& window,
                 const std::string& message, const std::string& wparam, const std::string& lparam);
int shell_command(const std::filesystem::path& root, device::protocol::ShellCommand command);
int answer(const std::filesystem::path& root, const std::string& answer);
// Turns the screen to landscape or back to portrait.
int rotate_screen(const std::filesystem::path& root, bool landscape);
int inject_fault(const std::filesystem::path& root, device::protocol::Fault what, unsigned count);

// The farthest a screen point that a tool gives may lie off the screen, either way.
inline constexpr int coordinate_limit = 1 << 20;

// A number in decimal or 0x hexadecimal, the whole text of it.
std::optional<long long> parse_number(const std::string& text);
// One stylus action; 0, or the exit code of its failure.
int stylus_action(DeviceConnection& connection, device::protocol::StylusAction action, int x,
                  int y);

} // namespace devsim
