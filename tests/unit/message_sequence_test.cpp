// The ordered message comparison itself: order, duplicates, optional messages, parameters and
// what a failure shows.
#include "message_sequence.h"

#include "include/device_constants.h"

namespace tapdock::testing {
namespace {

// Parameters not given are real zeros here, since a received message has definite values. In an
// ExpectedMessage a parameter left out matches anything.
ReceivedMessage got(const char* window, std::uint32_t message, std::uint64_t wparam = 0,
                    std::int64_t lparam = 0) {
    return {window, message, wparam, lparam};
}

TEST(MessageSequence, ComparesInOrderWithDuplicatesAndOptionalMessages) {
    struct Case {
        // Names the row when it fails; the rows differ in one respect each, so the name tells
        // which rule broke.
        const char* what;
        std::vector<ExpectedMessage> expected;
        std::vector<ReceivedMessage> received;
        // True only if the whole of both sequences is accounted for: received messages left over
        // count as a mismatch just as missing ones do. An optional entry covers one message at
        // most, so a second WM_SIZE is too many. When an optional and a required entry both fit
        // the only message received, it must go to the required one; giving it to the first entry
        // that fits would leave the required one unmet.
        bool matches;
    } cases[] = {
        {"the same messages",
         {{"w", WM_CREATE}, {"w", WM_SIZE, SIZE_RESTORED, 0x00640032}},
         {got("w", WM_CREATE), got("w", WM_SIZE, 0, 0x00640032)},
         true},
        {"another order",
         {{"w", WM_SIZE}, {"w", WM_MOVE}},
         {got("w", WM_MOVE), got("w", WM_SIZE)},
         false},
        {"a duplicate", {{"w", WM_SIZE}}, {got("w", WM_SIZE), got("w", WM_SIZE)}, false},
        {"a missing message", {{"w", WM_SIZE}, {"w", WM_MOVE}}, {got("w", WM_SIZE)}, false},
        {"nothing received of a required message", {{"w", WM_SIZE}}, {}, false},
        {"another window", {{"parent", WM_DESTROY}}, {got("child", WM_DESTROY)}, false},
        {"another wParam",
         {{"w", WM_ACTIVATE, WA_ACTIVE}},
         {got("w", WM_ACTIVATE, WA_INACTIVE)},
         false},
        {"another lParam", {{"w", WM_MOVE, any_value, 0x10}}, {got("w", WM_MOVE, 0, 0x20)}, false},
        {"parameters left open", {{"w", WM_MOVE}}, {got("w", WM_MOVE, 7, -7)}, true},
        {"an optional message left out",
         {{"w", WM_SIZE},
          {"w", WM_SETFONT, any_value, any_value, Presence::Optional},
          {"w", WM_MOVE}},
         {got("w", WM_SIZE), got("w", WM_MOVE)},
         true},
        {"an optional message received",
         {{"w", WM_SIZE},
          {"w", WM_SETFONT, any_value, any_value, Presence::Optional},
          {"w", WM_MOVE}},
         {got("w", WM_SIZE), got("w", WM_SETFONT), got("w", WM_MOVE)},
         true},
        {"an optional message like the required one after it",
         {{"w", WM_SIZE, any_value, any_value, Presence::Optional}, {"w", WM_SIZE}},
         {got("w", WM_SIZE)},
         true},
        {"an optional message received twice",
         {{"w", WM_SIZE, any_value, any_value, Presence::Optional}},
         {got("w", WM_SIZE), got("w", WM_SIZE)},
         false},
    };
    for (const auto& entry : cases) {
        // The result is turned into a bool so that rows expecting a mismatch can be checked as
        // well, without the mismatch itself failing the test.
        EXPECT_EQ(static_cast<bool>(messages_match(entry.expected, entry.received)), entry.matches)
            << entry.what;
    }
}

TEST(MessageSequence, FailureShowsBothSequencesByNameFromWhereTheyPart) {
    // The first messages match, because the expected one leaves its parameters open to the 0x10000
    // received. The second expected message, WM_ACTIVATE, never came, so the sequences part at the
    // second of the three received.
    std::vector<ExpectedMessage> expected = {
        {"dialog", WM_INITDIALOG}, {"dialog", WM_ACTIVATE, WA_ACTIVE}, {"dialog", WM_SHOWWINDOW}};
    std::vector<ReceivedMessage> received = {got("dialog", WM_INITDIALOG, 0x10000),
                                             got("dialog", WM_SHOWWINDOW, 1),
                                             got("dialog", WM_APP + 1, 0, -1)};
    auto result = messages_match(expected, received);
    ASSERT_FALSE(result);
    std::string shown = result.message();
    // The position is counted from 1 and refers to the received messages, not the expected ones.
    EXPECT_NE(shown.find("at received message 2 of 3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("= dialog WM_INITDIALOG"), std::string::npos) << shown;
    // The = marks an expected message that was matched, the ! the one at which the matching
    // stopped. Only the wParam that was asked for is looked for here.
    EXPECT_NE(shown.find("! dialog WM_ACTIVATE wParam 0x1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("dialog WM_SHOWWINDOW wParam 0x1 lParam 0x0"), std::string::npos) << shown;
    // A message after the parting is shown too, and a negative lParam appears as a signed
    // hexadecimal number, not as sixteen digits.
    EXPECT_NE(shown.find("dialog WM_APP+1 wParam 0x0 lParam -0x1"), std::string::npos) << shown;
}

TEST(MessageSequence, FailureSaysWhenEverythingReceivedMatchedButMoreWasExpected) {
    // What was received is a correct beginning of what is expected, so there is no received
    // message to point at. The failure then names the number received and the first expected
    // message still open.
    std::vector<ExpectedMessage> expected = {{"w", WM_DESTROY}, {"w", WM_NCDESTROY}};
    std::vector<ReceivedMessage> received = {got("w", WM_DESTROY)};
    auto result = messages_match(expected, received);
    ASSERT_FALSE(result);
    std::string shown = result.message();
    EXPECT_NE(shown.find("after all 1 received messages"), std::string::npos) << shown;
    EXPECT_NE(shown.find("! w WM_NCDESTROY"), std::string::npos) << shown;
    // Stands in the place of a received message where there is none.
    EXPECT_NE(shown.find("(nothing more)"), std::string::npos) << shown;
}

TEST(MessageSequence, MessagesAreNamedByTheirRange) {
    // The offset from WM_USER or WM_APP is written in decimal and left out when it is 0. The range
    // of WM_APP ends at 0xBFFF, so 0xC001 is shown as a bare number and not as WM_APP+16385.
    struct Case {
        std::uint32_t message;
        const char* name;
    } cases[] = {{WM_NCDESTROY, "WM_NCDESTROY"},
                 {WM_USER, "WM_USER"},
                 {WM_USER + 5, "WM_USER+5"},
                 {WM_APP + 16, "WM_APP+16"},
                 {0xC001, "0xc001"}};
    for (const auto& entry : cases) {
        EXPECT_EQ(message_name(entry.message), entry.name);
    }
}

} // namespace
} // namespace tapdock::testing
