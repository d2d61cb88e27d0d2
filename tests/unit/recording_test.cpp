// The recording's file form: words quoted and split back, and the event log turned into
// commands, pauses and waits.
#include "../../tools/devsim/recording/recording.h"

#include <gtest/gtest.h>

namespace devsim {
namespace {

// A recorded command must survive being written to the file and read back, so the words are
// quoted, joined into one line, and split again. The result must equal the list exactly, in
// number, order and bytes.
TEST(RecordingWords, ComeBackAsTheyWereWritten) {
    // These are words that would go astray unquoted or unescaped: a space would split one in two,
    // the hash would start a comment, the empty word would vanish, the line break would end the
    // line, and a last backslash would escape the closing quote unless it is doubled.
    const std::vector<std::string> words = {
        "tap",       "10",         "\\Program Files\\Tapdock\\TapdockSettings.exe",
        "two words", "say \"hi\"", "#hash",
        "",          "tab\there",  "line\nbreak",
        "bell\x07",  "ünïcode",    "ends with \\"};
    std::string line;
    for (const auto& word : words) {
        // One space between words and none at the front; quote_word never adds the separator
        // itself.
        line += (line.empty() ? "" : " ") + quote_word(word);
    }
    auto split = split_words(line);
    ASSERT_TRUE(split) << split.failure().message;
    EXPECT_EQ(*split, words) << line;
}

// Quotes appear only where splitting needs them. A leading minus does not, but a space does, and
// so does a backslash, which is also doubled inside the quotes.
TEST(RecordingWords, PlainWordsStayUnquoted) {
    EXPECT_EQ(quote_word("stylus"), "stylus");
    EXPECT_EQ(quote_word("-12"), "-12");
    EXPECT_EQ(quote_word("a b"), "\"a b\"");
    EXPECT_EQ(quote_word("\\Windows"), "\"\\\\Windows\"");
}

TEST(RecordingWords, CommentsAndBlankLinesHoldNoWords) {
    // The last line holds a quote that is never closed: after the hash nothing is parsed, so it
    // must not be refused as malformed.
    for (const char* line : {"", "   ", "# a comment", "  # indented \"comment"}) {
        auto split = split_words(line);
        // A line without words is a success with an empty list, not a failure, so a reader can
        // skip it and go on.
        ASSERT_TRUE(split) << line;
        EXPECT_TRUE(split->empty()) << line;
    }
    auto split = split_words("key back # and a comment");
    ASSERT_TRUE(split);
    EXPECT_EQ(*split, (std::vector<std::string>{"key", "back"}));
}

TEST(RecordingWords, MalformedLinesAreRefusedWithTheReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Two of these turn on the final character: the backslash at the end of the line has nothing
    // left to escape, so the quote counts as not closed, and \x4 meets the closing quote where its
    // second digit should be.
    const Case cases[] = {
        {"type \"open", "not closed"},      {"type \"ends in a backslash\\", "not closed"},
        {"type \"\\q\"", "unknown escape"}, {"type \"\\x4\"", "two hexadecimal digits"},
        {"type \"a\"b", "runs on past"},    {"type a\"b\"", "middle of a word"},
    };
    for (const auto& [line, reason] : cases) {
        auto split = split_words(line);
        ASSERT_FALSE(split) << line;
        // Only a fragment of the message is compared, so its wording may change around the reason.
        EXPECT_NE(split.failure().message.find(reason), std::string::npos)
            << line << ": " << split.failure().message;
    }
}

Json input(std::int64_t time_ms, Json fields) {
    // The order of the keys matters: the "not replayed" cases expect the entry's text with seq,
    // time_ms and event first, then the fields as given.
    Json entry = {{"seq", 1}, {"time_ms", time_ms}, {"event", "input"}};
    entry.update(fields);
    return entry;
}
Json stylus(std::int64_t time_ms, int action, int x, int y) {
    return input(time_ms, {{"request", "Stylus"}, {"action", action}, {"x", x}, {"y", y}});
}
// Window entries carry time 0 even between later inputs, yet the expected pauses come from the
// input times alone.
Json window(const char* event, std::uint64_t hwnd, const char* class_name, const char* text) {
    return {{"seq", 1},     {"time_ms", 0},        {"event", event},
            {"hwnd", hwnd}, {"class", class_name}, {"text", text}};
}

// The refusal names the refused input by its sequence number, so in a case's list it must give
// that input's place, counted from 1.
Json refusal(std::uint64_t input) {
    return {{"seq", 1},
            {"time_ms", 0},
            {"event", "input-refused"},
            {"input_seq", input},
            {"reason", "refused"}};
}

// Each entry numbered by its place, from 1, as the log numbers them.
std::vector<std::string> recorded(const std::vector<Json>& entries) {
    Recorder recorder;
    std::vector<std::string> lines;
    std::uint64_t seq = 0;
    for (auto entry : entries) {
        // Replaces the placeholder 1 the builders put in; refusals could not find their input
        // without it.
        entry["seq"] = ++seq;
        auto taken = recorder.take(entry);
        lines.insert(lines.end(), taken.begin(), taken.end());
    }
    // take holds back a command that later entries may still change, such as a press not yet
    // lifted or an input not yet refused; finish hands out what is left.
    auto rest = recorder.finish();
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

constexpr int down = 1, move = 2, up = 3;

// Pauses run from one command's start to the next one's: presses at 100 and 600 give "pause 500",
// though the first was lifted at 110. The first command gets no pause, and commands at the same
// time have none between them.
TEST(Recorder, TurnsTheLogIntoCommandsWithPausesAndWaits) {
    struct Case {
        const char* name;
        std::vector<Json> entries;
        std::vector<std::string> lines;
    };
    // In the windows case, 0x10003 closes before the tap and is not waited for, the two titled
    // Tapdock share one wait, and 0x10002, having no text, is waited for by its class. 0x10005
    // comes up while the stylus is down, so its wait stands before the next tap. In the first
    // refusal case the answer at 500 is entry 3: it goes, but its "pause 500" stays, and the tap
    // at 700 adds "pause 200".
    const Case cases[] = {
        {"a quick press is a tap, a long one a hold, each pause from start to start",
         {stylus(100, down, 5, 6), stylus(110, up, 5, 6), stylus(600, down, 10, 10),
          stylus(1600, up, 10, 10)},
         {"tap 5 6", "pause 500", "hold 10 10 --ms 1000"}},
        {"a stylus that moves, or is lifted elsewhere, stays as its actions",
         {stylus(0, down, 5, 5), stylus(20, move, 9, 9), stylus(40, up, 9, 9)},
         {"stylus down 5 5", "pause 20", "stylus move 9 9", "pause 20", "stylus up 9 9"}},
        {"a stylus still down when the recording ends",
         {stylus(0, down, 1, 2)},
         {"stylus down 1 2"}},
        {"keys, typing, answers and programs",
         {input(0, {{"request", "ToolStart"},
                    {"path", "\\Windows\\tmail.exe"},
                    {"parameters", "-service SMS"}}),
          input(0, {{"request", "ToolStart"}, {"path", "a.exe"}, {"parameters", nullptr}}),
          input(5, {{"request", "ToolKey"}, {"key", 1}, {"text", ""}}),
          input(5, {{"request", "ToolKey"}, {"key", 7}, {"text", "\\My Documents"}}),
          input(5, {{"request", "Answer"}, {"answer", 6}}),
          input(5, {{"request", "Rotate"}, {"landscape", true}})},
         {"run \"\\\\Windows\\\\tmail.exe\" -service SMS", "run a.exe", "pause 5", "key back",
          "type \"\\\\My Documents\"", "answer yes", "rotate landscape"}},
        {"the windows that came up before a command, and are still up, are waited for",
         {input(0, {{"request", "ToolStart"}, {"path", "a.exe"}, {"parameters", nullptr}}),
          window("window-shown", 0x10001, "Dialog", "Tapdock"),
          window("window-shown", 0x10002, "menu_worker", ""),
          window("window-shown", 0x10003, "Popup", "gone again"),
          window("window-closed", 0x10003, "Popup", "gone again"),
          window("window-shown", 0x10004, "Dialog", "Tapdock"), stylus(300, down, 5, 5),
          window("window-shown", 0x10005, "StartMenu", "Start"), stylus(305, up, 5, 5),
          stylus(400, down, 7, 7), stylus(410, up, 7, 7)},
         {"run a.exe", "pause 300", "wait window Tapdock", "wait window menu_worker", "tap 5 5",
          "pause 100", "wait window Start", "tap 7 7"}},
        {"the commands that change the device's files and programs, as the tool gave them",
         {input(0, {{"request", "ToolRecord"}, {"command", "install /build/Tapdock.cab"}}),
          input(0, {{"request", "ToolRecord"}, {"command", "uninstall Tapdock"}}),
          input(0, {{"request", "ToolRecord"}, {"command", "push /tmp/a.txt \"\\\\Temp\\\\\""}}),
          input(0, {{"request", "ToolRecord"}, {"command", "kill \"\\\\Windows\\\\a.exe\""}})},
         {"install /build/Tapdock.cab", "uninstall Tapdock", "push /tmp/a.txt \"\\\\Temp\\\\\"",
          "kill \"\\\\Windows\\\\a.exe\""}},
        {"a recorded command that is none of those is kept as a comment",
         {input(0, {{"request", "ToolRecord"}, {"command", "erase"}})},
         {"# not replayed: {\"seq\":1,\"time_ms\":0,\"event\":\"input\",\"request\":"
          "\"ToolRecord\",\"command\":\"erase\"}"}},
        {"refused input is left out, its pause kept for the next command",
         {stylus(0, down, 5, 6), stylus(10, up, 5, 6),
          input(500, {{"request", "Answer"}, {"answer", 6}}), refusal(3), stylus(700, down, 7, 7),
          stylus(720, up, 7, 7)},
         {"tap 5 6", "pause 500", "pause 200", "tap 7 7"}},
        {"a refused stylus, down and up, leaves nothing; a refusal of another input changes "
         "nothing",
         {stylus(0, down, 900, 5), refusal(1), stylus(5, up, 900, 5), refusal(3),
          input(5, {{"request", "Rotate"}, {"landscape", true}}), refusal(1)},
         {"pause 5", "rotate landscape"}},
        {"the last command, refused as the recording ends, is left out",
         {input(0, {{"request", "Rotate"}, {"landscape", true}}),
          input(0, {{"request", "Answer"}, {"answer", 1}}), refusal(2)},
         {"rotate landscape"}},
        {"a request without a command is kept as a comment",
         {input(0, {{"request", "Shake"}, {"angle", 90}})},
         {"# not replayed: {\"seq\":1,\"time_ms\":0,\"event\":\"input\",\"request\":\"Shake\","
          "\"angle\":90}"}},
    };
    for (const auto& [name, entries, lines] : cases) {
        EXPECT_EQ(recorded(entries), lines) << name;
    }
}

// An entry whose fields are missing or of another kind is refused as a whole, without a crash
// and without a trace in what the recorder holds; an input entry a program logged (it carries a
// pid) is no input.
TEST(Recorder, RefusesOddEntriesAndKeepsGoing) {
    const Json odd[] = {
        input(0, {{"request", "Stylus"}, {"action", "down"}, {"x", 1}, {"y", 2}}),
        input(0, {{"request", "Stylus"}, {"action", down}}),
        input(0, {{"request", "ToolStart"}, {"path", 7}}),
        input(0, {{"request", "ToolKey"}, {"key", 7}, {"text", false}}),
        input(0, {{"request", "Answer"}, {"answer", "yes"}}),
        {{"seq", 1}, {"time_ms", "soon"}, {"event", "input"}, {"request", "Rotate"}},
        {{"seq", 1}, {"time_ms", 0}, {"event", "window-shown"}, {"hwnd", 5u}, {"text", 7}},
    };
    for (const auto& entry : odd) {
        // A new recorder for each entry, so that whatever one might leave behind cannot hide in
        // the next check.
        Recorder recorder;
        EXPECT_THROW(recorder.take(entry), nlohmann::json::exception) << entry.dump();
        // Nothing comes out yet, nor after the lift, because a refusal could still follow; the tap
        // appears at finish.
        EXPECT_EQ(recorder.take(stylus(10, down, 5, 6)), std::vector<std::string>{});
        EXPECT_EQ(recorder.take(stylus(20, up, 5, 6)), std::vector<std::string>{});
        // The missing pause is the proof that no trace was left: had the odd entry at time 0
        // started the clock, "pause 10" would stand before the tap.
        EXPECT_EQ(recorder.finish(), std::vector<std::string>{"tap 5 6"}) << entry.dump();
    }
    Json forged = input(0, {{"request", "ToolStart"}, {"path", "a.exe"}, {"pid", 12}});
    // Unlike the odd entries above, these are passed over without an exception: one with a pid,
    // one whose event is a number, and one with no event at all.
    EXPECT_EQ(recorded({forged, {{"event", 5}}, Json::object()}), std::vector<std::string>{});
}

} // namespace
} // namespace devsim
