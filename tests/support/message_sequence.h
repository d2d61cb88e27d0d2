// Ordered message checks. A test device program records every message its window procedures
// receive in the device log (event "probe-message": the window's name, msg, wparam, lparam; see
// tests/device_programs/message_log.h), and a test compares what was received with a table of what
// a desktop window would get, in order and duplicates included. A failed comparison shows both
// sequences side by side with the messages' names.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tapdock::testing {

struct ReceivedMessage {
    std::string window; // the name the program gave the window (or its procedure)
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

// A parameter whose value does not matter.
inline constexpr std::nullopt_t any_value = std::nullopt;

enum class Presence : std::uint8_t { Required, Optional };

struct ExpectedMessage {
    ExpectedMessage(std::string window, std::uint32_t message,
                    std::optional<std::uint64_t> wparam = any_value,
                    std::optional<std::int64_t> lparam = any_value,
                    Presence presence = Presence::Required)
        : window(std::move(window)), message(message), wparam(wparam), lparam(lparam),
          optional(presence == Presence::Optional) {}

    std::string window;
    std::uint32_t message;
    std::optional<std::uint64_t> wparam;
    std::optional<std::int64_t> lparam;
    bool optional; // the message may be missing
};

// The messages recorded in log entries with a sequence number above `after` and not above
// `until`, in the order they were received.
std::vector<ReceivedMessage> received_messages(std::span<const nlohmann::ordered_json> log,
                                               std::uint64_t after = 0,
                                               std::uint64_t until = UINT64_MAX);

// Succeeds when `received` is `expected` with none, some or all of its optional entries left out.
::testing::AssertionResult messages_match(std::span<const ExpectedMessage> expected,
                                          std::span<const ReceivedMessage> received);

// "WM_SIZE", "WM_APP+1", or the number in hexadecimal for a message without a name.
std::string message_name(std::uint32_t message);

} // namespace tapdock::testing
