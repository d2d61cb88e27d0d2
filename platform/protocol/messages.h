// A window message as it travels between processes: the data its pointer parameter stands for
// and a queued message as GetMessageW takes it; and the private messages the server posts to
// the shell's thread.
#pragma once

#include "wire.h"

#include "../include/device_constants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// Private messages the server posts to the shell's thread (to no window), from the application
// range: stop the shell, or destroy and re-create the taskbar.
constexpr std::uint32_t shell_message_stop = WM_APP + 1;
constexpr std::uint32_t shell_message_restart_taskbar = WM_APP + 2;

// Data that a message's pointer parameter stands for, carried by value between processes. Which
// messages carry what is decided in message_data.h.
struct MessageData {
    std::optional<std::u16string> text;
    std::vector<std::uint8_t> bytes;  // a struct's bytes, as the device lays it out
    std::vector<std::uint32_t> words; // the two DWORDs of TwoWordsOut, once filled
    DEVICE_FIELDS(text, bytes, words)
};

struct MessageRecord {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    std::uint32_t time = 0;
    std::int32_t x = 0, y = 0;
    DEVICE_FIELDS(window, message, wparam, lparam, time, x, y)
};

} // namespace device::protocol
