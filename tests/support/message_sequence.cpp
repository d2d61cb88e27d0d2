#include "message_sequence.h"

#include "common/message_names.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tapdock::testing {

namespace {

std::string hexadecimal(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Negating as unsigned keeps the lowest 64-bit value defined, which a signed negation would
// overflow. -1 gives "-0x1".
std::string signed_hexadecimal(std::int64_t value) {
    return value < 0 ? "-" + hexadecimal(0 - static_cast<std::uint64_t>(value))
                     : hexadecimal(static_cast<std::uint64_t>(value));
}

std::string describe(const ExpectedMessage& expected) {
    std::string text = expected.window + " " + message_name(expected.message);
    if (expected.wparam) {
        text += " wParam " + hexadecimal(*expected.wparam);
    }
    if (expected.lparam) {
        text += " lParam " + signed_hexadecimal(*expected.lparam);
    }
    if (expected.optional) {
        text += " (optional)";
    }
    return text;
}

std::string describe(const ReceivedMessage& received) {
    return received.window + " " + message_name(received.message) + " wParam " +
           hexadecimal(received.wparam) + " lParam " + signed_hexadecimal(received.lparam);
}

// A wParam or lParam that the expectation leaves unset matches whatever was received; window and
// message must be equal.
bool matches(const ExpectedMessage& expected, const ReceivedMessage& received) {
    return expected.window == received.window && expected.message == received.message &&
           (!expected.wparam || *expected.wparam == received.wparam) &&
           (!expected.lparam || *expected.lparam == received.lparam);
}

// How the comparison reached a point (expected index, received index).
enum class Step : std::uint8_t { Unreached, Start, Matched, SkippedOptional };

struct Row {
    char mark; // '=' matched, '-' optional and not received, '!' the first difference
    std::string expected;
    std::string received;
};

std::string table(const std::vector<Row>& rows) {
    // The width is at least 8, the length of the heading, so the subtraction for the heading's
    // padding cannot go below zero.
    std::size_t width = std::string_view("expected").size();
    for (const Row& row : rows) {
        width = std::max(width, row.expected.size());
    }
    std::ostringstream out;
    out << "    " << std::string("expected").append(width - 8, ' ') << "   received\n";
    for (const Row& row : rows) {
        out << "  " << row.mark << " " << row.expected
            << std::string(width - row.expected.size(), ' ') << "   " << row.received << "\n";
    }
    return out.str();
}

} // namespace

std::string message_name(std::uint32_t message) {
    if (auto name = device::name_of_message(message)) {
        return std::string(*name);
    }
    if (message >= WM_APP && message < 0xC000) {
        return message == WM_APP ? "WM_APP" : "WM_APP+" + std::to_string(message - WM_APP);
    }
    if (message >= WM_USER && message < WM_APP) {
        return message == WM_USER ? "WM_USER" : "WM_USER+" + std::to_string(message - WM_USER);
    }
    return hexadecimal(message);
}

std::vector<ReceivedMessage> received_messages(std::span<const nlohmann::ordered_json> log,
                                               std::uint64_t after, std::uint64_t until) {
    std::vector<ReceivedMessage> messages;
    for (const auto& entry : log) {
        auto sequence = entry["seq"].get<std::uint64_t>();
        // The range excludes `after` and includes `until`: 10 and 12 take entries 11 and 12. A
        // sequence number noted before an action thus leaves out what was logged up to then.
        if (entry["event"] != "probe-message" || sequence <= after || sequence > until) {
            continue;
        }
        messages.push_back({entry["window"].get<std::string>(), entry["msg"].get<std::uint32_t>(),
                            entry["wparam"].get<std::uint64_t>(),
                            entry["lparam"].get<std::int64_t>()});
    }
    return messages;
}

::testing::AssertionResult messages_match(std::span<const ExpectedMessage> expected,
                                          std::span<const ReceivedMessage> received) {
    // Every way of going through both sequences at once: an expected message is either received
    // next or, when optional, left out. steps[i][j] says how (i, j) was first reached.
    std::size_t expected_count = expected.size();
    std::size_t received_count = received.size();
    std::vector<std::vector<Step>> steps(expected_count + 1,
                                         std::vector<Step>(received_count + 1, Step::Unreached));
    // Each step leads to row i + 1, so a row is complete by the time the loop visits it. Both
    // choices are followed because taking the first match can be wrong: with an optional A and
    // then a required A expected, and one A received, matching the optional one leaves the
    // required one unmet. Here (1, 0) is reached by skipping, and (2, 1) by matching from there.
    steps[0][0] = Step::Start;
    for (std::size_t i = 0; i <= expected_count; ++i) {
        for (std::size_t j = 0; j <= received_count; ++j) {
            if (steps[i][j] == Step::Unreached || i == expected_count) {
                continue;
            }
            if (j < received_count && steps[i + 1][j + 1] == Step::Unreached &&
                matches(expected[i], received[j])) {
                steps[i + 1][j + 1] = Step::Matched;
            }
            if (expected[i].optional && steps[i + 1][j] == Step::Unreached) {
                steps[i + 1][j] = Step::SkippedOptional;
            }
        }
    }
    if (steps[expected_count][received_count] != Step::Unreached) {
        return ::testing::AssertionSuccess();
    }
    // The way that got furthest through what was received shows where the sequences part.
    std::size_t best_i = 0;
    std::size_t best_j = 0;
    for (std::size_t i = 0; i <= expected_count; ++i) {
        for (std::size_t j = 0; j <= received_count; ++j) {
            // More received messages count first; among equals, the point further along the
            // expected sequence wins, so optional messages that could be skipped are shown as
            // skipped.
            if (steps[i][j] != Step::Unreached && (j > best_j || (j == best_j && i > best_i))) {
                best_i = i;
                best_j = j;
            }
        }
    }
    std::vector<Row> rows;
    // Walks back to (0, 0), the one point marked Start. The indexes drop before the row is built
    // because the step into (i, j) used up expected message i - 1. The rows come out last first
    // and are reversed afterwards.
    for (std::size_t i = best_i, j = best_j; steps[i][j] != Step::Start;) {
        if (steps[i][j] == Step::Matched) {
            --i;
            --j;
            rows.push_back({'=', describe(expected[i]), describe(received[j])});
        } else {
            --i;
            rows.push_back({'-', describe(expected[i]), "(not received)"});
        }
    }
    std::reverse(rows.begin(), rows.end());
    // The rest is paired by position without further matching, so only its first row is marked as
    // the difference. Expecting A, B and receiving A, C stops at (1, 1): A is marked '=', the pair
    // of B and C '!', and the heading says received message 2 of 2.
    for (std::size_t i = best_i, j = best_j; i < expected_count || j < received_count; ++i, ++j) {
        rows.push_back({i == best_i ? '!' : ' ',
                        i < expected_count ? describe(expected[i]) : "(nothing more)",
                        j < received_count ? describe(received[j]) : "(nothing more)"});
    }
    std::string where = best_j < received_count
                            ? "at received message " + std::to_string(best_j + 1) + " of " +
                                  std::to_string(received_count)
                            : "after all " + std::to_string(received_count) + " received messages";
    return ::testing::AssertionFailure()
           << "the messages differ from the expected sequence " << where << ":\n"
           << table(rows);
}

} // namespace tapdock::testing
