// The device tool's command table against its help and its reference in docs/device-tool.md,
// and the command line's quoting that `devsim run` joins words with.
#include "../../platform/common/command_line.h"
#include "../../tools/devsim/cli/command_line.h"
#include "../../tools/devsim/cli/command_table.h"
#include "../../tools/devsim/recording/recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Holds the command table, the docs and the recorder to one another. The docs' reference is cut
// out between two marker lines, then searched entry by entry and compared whole with the text the
// table generates. Log entries made here go through the recorder, and the lines it writes go back
// through the word splitter, the command lookup and the parser. The remaining tests give the
// parser, the nearest-name search and the quoting fixed inputs. No test leaves state for another;
// a file that cannot be opened reads as empty text.
std::string file_text(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Both markers include their line's newline, so the text between them starts at the beginning of a
// line and matches the generated text byte for byte.
constexpr const char* reference_start =
    "<!-- commands: made from tools/devsim/cli/command_table.cpp -->\n";
constexpr const char* reference_end = "<!-- end of commands -->\n";

// The text strictly between the markers, or an empty string when a marker is missing or they stand
// in the wrong order. An unreadable docs file ends up here as well, since no marker is found in
// empty text.
std::string documented_reference() {
    std::string docs = file_text(TAPDOCK_SOURCE_DIR "/docs/device-tool.md");
    auto start = docs.find(reference_start);
    auto end = docs.find(reference_end);
    // The order check keeps `end - start` below from wrapping round. It still holds after `start`
    // moves past its marker, because the start marker has no second "<" at which the end marker
    // could begin.
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return "";
    }
    start += std::string_view(reference_start).size();
    return docs.substr(start, end - start);
}

TEST(CommandTable, EveryCommandAndOptionHasHelpAndIsDocumentedUnderItsGroup) {
    std::string reference = documented_reference();
    ASSERT_FALSE(reference.empty()) << "docs/device-tool.md lacks its command reference";
    std::set<std::string> names;
    for (const auto& command : devsim::command_table()) {
        // `insert` reports false for a name already in the set, which is how a duplicate command
        // shows.
        EXPECT_TRUE(names.insert(command.name).second) << command.name << " twice";
        EXPECT_FALSE(command.help.empty()) << command.name;
        EXPECT_NE(command.run, nullptr) << command.name;
        // The newline in the pattern keeps a group whose name begins another group's name from
        // matching the longer heading.
        auto heading = reference.find("### " + command.group + "\n");
        ASSERT_NE(heading, std::string::npos) << command.group;
        // For the last group this is npos, the largest value, so the `entry < next_heading` test
        // below still holds without a special case.
        auto next_heading = reference.find("\n### ", heading + 1);
        // Searching from the heading on, and accepting only a hit before the next one, proves the
        // command stands under its own group and not merely somewhere in the reference.
        auto entry =
            reference.find("- `" + devsim::usage_of(command) + "`: " + command.help, heading);
        EXPECT_TRUE(entry != std::string::npos && entry < next_heading)
            << command.name << " under " << command.group;
        // A command's line begins with a dash right after the newline, while option lines are
        // indented by two spaces, so this finds the next command and skips the options.
        auto entry_end = reference.find("\n- `", entry + 1);
        for (const auto& option : command.options) {
            EXPECT_FALSE(option.help.empty()) << command.name << " " << option.name;
            auto line =
                reference.find("  - `" + option.name + "`: " + devsim::full_help(option), entry);
            // The upper bound matters because several commands may have an option of the same
            // name: one listed under a later command does not count for this one.
            EXPECT_TRUE(line != std::string::npos && line < entry_end)
                << command.name << " " << option.name;
            if (option.kind == devsim::OptionKind::Number) {
                // Strictly less, so a range that allows a single value fails too.
                EXPECT_LT(option.lowest, option.highest) << command.name << " " << option.name;
            }
        }
    }
}

// The test above only looks for what must be there; comparing the whole text also catches leftover
// entries, changed order and stray words.
TEST(CommandTable, TheDocsReferenceIsTheTablesOwn) {
    std::string made = devsim::reference_markdown();
    if (documented_reference() != made) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the failure message points to it.
        std::ofstream(TAPDOCK_BINARY_DIR "/command-reference.md") << made;
        FAIL() << "docs/device-tool.md's command reference differs from the table; the table's "
                  "is in " TAPDOCK_BINARY_DIR "/command-reference.md";
    }
}

TEST(CommandTable, ARecordingHoldsOnlyInputItsWaitsAndItsChecks) {
    // Kept by hand, apart from the table: a command that becomes recordable, or stops being so,
    // fails here until this list is changed with it.
    const std::set<std::string> recorded = {
        "run",    "tap",    "dbltap", "hold",    "stylus",    "key",  "type", "click", "select",
        "answer", "rotate", "wait",   "install", "uninstall", "push", "kill", "expect"};
    for (const auto& command : devsim::command_table()) {
        EXPECT_EQ(command.in_recording != devsim::InRecording::No, recorded.contains(command.name))
            << command.name;
    }
}

// What the recorder writes is what the table's grammar reads back: each line a command the table
// lets a recording hold, with words it takes.
TEST(CommandTable, TheRecordersLinesParseByTheTable) {
    using Json = devsim::Json;
    // The lambda advances both counters by reference, and a braced list is evaluated from left to
    // right, so the entries' order below is their order in time. The first gets seq 1 at 700 ms,
    // the second, with a gap of 10, seq 2 at 710 ms.
    std::int64_t time = 0;
    std::uint64_t sequence = 0;
    auto input = [&](Json fields, std::int64_t after_ms = 700) {
        Json entry{{"seq", ++sequence}, {"time_ms", time += after_ms}, {"event", "input"}};
        entry.update(fields);
        return entry;
    };
    // The stylus entries come in different shapes: two at one point 10 ms apart, three that go
    // from (-3, 6) to (9, 9), and a last one with nothing after it. The texts carry quotes,
    // backslashes and spaces, which the written lines must quote.
    const Json entries[] = {
        input({{"request", "Stylus"}, {"action", 1}, {"x", 5}, {"y", 6}}),
        input({{"request", "Stylus"}, {"action", 3}, {"x", 5}, {"y", 6}}, 10),
        input({{"request", "Stylus"}, {"action", 1}, {"x", -3}, {"y", 6}}),
        input({{"request", "Stylus"}, {"action", 2}, {"x", 9}, {"y", 9}}),
        input({{"request", "Stylus"}, {"action", 3}, {"x", 9}, {"y", 9}}),
        input({{"request", "ToolKey"}, {"key", 3}, {"text", ""}}),
        input({{"request", "ToolKey"}, {"key", 7}, {"text", "say \"hi\" \\ there"}}),
        input({{"request", "Answer"}, {"answer", 7}}),
        input({{"request", "Rotate"}, {"landscape", false}}),
        input({{"request", "ToolStart"},
               {"path", "\\Windows\\tmail.exe"},
               {"parameters", "-to \"John Smith\" -body \"a \\\"b\\\"\""}}),
        Json{{"seq", ++sequence},
             {"time_ms", time += 10},
             {"event", "window-shown"},
             {"hwnd", 0x10001u},
             {"class", "Dialog"},
             {"text", "Tapdock"}},
        input({{"request", "ToolKey"}, {"key", 1}, {"text", ""}}),
        input({{"request", "ToolRecord"}, {"command", "install \"/home/a b/Tapdock.cab\""}}),
        input({{"request", "ToolRecord"}, {"command", "uninstall Tapdock"}}),
        input({{"request", "ToolRecord"}, {"command", "push /tmp/x \"\\\\My Documents\\\\\""}}),
        input({{"request", "ToolRecord"},
               {"command", "kill \"\\\\Windows\\\\tmail.exe\" --exit-code 3"}}),
        input({{"request", "Stylus"}, {"action", 1}, {"x", 1}, {"y", 2}}),
    };
    devsim::Recorder recorder;
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        for (auto& line : recorder.take(entry)) {
            lines.push_back(std::move(line));
        }
    }
    // Lines the recorder gives only at the end of the log are collected here, so this must follow
    // the last `take`.
    for (auto& line : recorder.finish()) {
        lines.push_back(std::move(line));
    }
    std::set<std::string> seen;
    for (const auto& line : lines) {
        auto words = devsim::split_words(line);
        ASSERT_TRUE(words && !words->empty()) << line;
        seen.insert(words->front());
        // "pause" is noted in `seen` first, then skipped, as it is not looked up in the table.
        if (words->front() == "pause") {
            continue;
        }
        const auto* command = devsim::find_command(words->front());
        ASSERT_NE(command, nullptr) << line;
        EXPECT_NE(command->in_recording, devsim::InRecording::No) << line;
        auto parsed = devsim::parse_command(
            *command, std::vector<std::string>(words->begin() + 1, words->end()));
        EXPECT_TRUE(parsed) << line << ": " << (parsed ? "" : parsed.failure().message);
        // The check above does not stop the test, so `parsed` is tested again before it is used.
        if (words->front() == "run" && parsed) {
            // The program's parameters must survive being quoted into a line and split again: four
            // words, the last being a "b" with its inner quotes.
            EXPECT_EQ(parsed->words("WORDS"),
                      (std::vector<std::string>{"-to", "John Smith", "-body", "a \"b\""}));
        }
    }
    // Without this, a recorder that wrote few lines or none would pass the loop above.
    for (const char* command : {"tap", "stylus", "key", "type", "answer", "rotate", "run", "wait",
                                "pause", "install", "uninstall", "push", "kill"}) {
        EXPECT_TRUE(seen.contains(command)) << command << " in\n"
                                            << ::testing::PrintToString(lines);
    }
}

TEST(CommandTable, ParsingChecksRangesAndChoices) {
    const auto* hold = devsim::find_command("hold");
    ASSERT_NE(hold, nullptr);
    // Numbers may be hexadecimal: 0x14 is read as 20.
    auto parsed = devsim::parse_command(*hold, {"10", "0x14", "--ms", "250"});
    ASSERT_TRUE(parsed) << parsed.failure().message;
    EXPECT_EQ(parsed->number("X"), 10);
    EXPECT_EQ(parsed->number("Y"), 20);
    EXPECT_EQ(parsed->number("--ms"), 250);
    auto defaulted = devsim::parse_command(*hold, {"1", "2"});
    ASSERT_TRUE(defaulted);
    EXPECT_EQ(defaulted->number("--ms"), 1000);
    // Each row breaks one thing, such as a number out of range, a word where a number belongs, a
    // missing coordinate or an unknown choice.
    const struct {
        const char* command;
        std::vector<std::string> words;
    } refused[] = {
        {"hold", {"1", "2", "--ms", "600001"}},
        {"hold", {"1", "2", "--ms", "soon"}},
        {"tap", {"1"}},
        {"key", {"sideways"}},
        {"screenshot", {"a.png", "--scale", "9"}},
        {"wait", {"exit", "1", "--timeout", "-1"}},
    };
    for (const auto& entry : refused) {
        auto result = devsim::parse_command(*devsim::find_command(entry.command), entry.words);
        EXPECT_FALSE(result) << entry.command << " " << entry.words.back();
    }
}

TEST(CommandTable, AMistypedNameFindsTheNearestCommand) {
    const std::pair<const char*, const char*> cases[] = {
        {"strat", "start"}, {"stpo", "stop"}, {"lgo", "log"}, {"kil", "kill"}, {"app", "apps"}};
    for (const auto& [typed, meant] : cases) {
        const auto* nearest = devsim::nearest_command(typed);
        ASSERT_NE(nearest, nullptr) << typed;
        EXPECT_EQ(nearest->name, meant) << typed;
    }
    // A name far from every command gets no suggestion at all.
    EXPECT_EQ(devsim::nearest_command("completelydifferent"), nullptr);
}

TEST(CommandLineQuoting, EveryWordComesBackWhole) {
    // The empty words at both ends would vanish if they were not quoted, and backslashes before a
    // quote or at a word's end are where quoting most easily goes wrong.
    const std::vector<std::vector<std::string>> cases = {
        {"plain", "words"},           {"John Smith", "tab\there"},
        {"say \"hi\"", "\"", "\"\""}, {"C:\\dir\\", "ends in a backslash\\", "\\\"", "\\\\\"x"},
        {"", "empty before", ""},     {"\\Windows\\tmail.exe"},
    };
    for (const auto& words : cases) {
        std::string line = device::command_line_of(words);
        EXPECT_EQ(device::command_line_words(std::string_view(line)), words) << line;
    }
    // A round trip passes with any quoting that agrees with itself, so these two fix the written
    // form: quotes around a word with a space, none around a plain one.
    EXPECT_EQ(device::command_line_of(std::vector<std::string>{"a b", "c"}), "\"a b\" c");
    EXPECT_EQ(device::command_line_words(std::string_view("-to \"John Smith\" -body hi")),
              (std::vector<std::string>{"-to", "John Smith", "-body", "hi"}));
}

} // namespace
