// The device tool's commands, in one table: each command's name, heading, help, options with
// their help and ranges, whether a recording may hold it, and the function that runs it. The
// command line, the grouped help, the replay's grammar and the reference section of
// docs/device-tool.md are all made from this table.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devsim {

enum class OptionKind {
    Text,     // one word
    Number,   // one whole number between `lowest` and `highest`
    Decimal,  // a time in seconds, with a fraction, between `lowest` and `highest`
    Flag,     // given or not
    Repeated, // an option given any number of times, one word each
    Words,    // the rest of the words, one or more
    Rest,     // every word after the positionals, as given, devsim's options among them
};

struct OptionSpec {
    OptionSpec(std::string name, std::string help, OptionKind kind = OptionKind::Text,
               bool required = false, std::vector<std::string> choices = {}, long long lowest = 0,
               long long highest = 0, std::string fallback = {})
        : name(std::move(name)), help(std::move(help)), kind(kind), required(required),
          choices(std::move(choices)), lowest(lowest), highest(highest),
          fallback(std::move(fallback)) {}

    std::string name; // a positional's name in capitals (X), an option's with its dashes (--ms)
    std::string help;
    OptionKind kind = OptionKind::Text;
    bool required = false;
    std::vector<std::string> choices; // the only words it takes, when it takes only some
    long long lowest = 0, highest = 0;
    std::string fallback; // its value when not given, for its help and for `Arguments`

    bool positional() const { return !name.starts_with("-"); }
};

// Whether a recording may hold a command, and how replay gives it.
enum class InRecording {
    No,
    Input,  // a person's input: the recorder writes it, replay gives it
    Pacing, // replay waits with it before the next command
    Check,  // replay checks the device with it once the device is idle, and fails when it differs
};

// A command's words once parsed, by option name.
struct Arguments {
    std::filesystem::path root;
    std::map<std::string, std::vector<std::string>, std::less<>> values;

    const std::string& text(std::string_view name) const;
    long long number(std::string_view name) const;
    double decimal(std::string_view name) const;
    bool flag(std::string_view name) const;
    const std::vector<std::string>& words(std::string_view name) const;
};

struct Command {
    std::string name;
    std::string group;
    std::string help;
    std::vector<OptionSpec> options;
    InRecording in_recording = InRecording::No;
    int (*run)(const Arguments&) = nullptr;
};

// Every command, in the order of their headings and within them.
std::span<const Command> command_table();
const Command* find_command(std::string_view name);
// The headings, in order.
std::vector<std::string> command_groups();
// The command a mistyped name was most likely meant to be, or nothing when none is near it.
const Command* nearest_command(std::string_view typed);
// The option's help as the help and the docs show it: its text, its choices or range and its
// default.
std::string full_help(const OptionSpec& option);
// What stands for an option's value where it is written out: "N" (--ms N), "SECONDS"
// (--timeout SECONDS); nothing for a flag or a positional, whose name says it.
std::string placeholder_of(const OptionSpec& option);
// How the command is written: "hold X Y [--ms N]".
std::string usage_of(const Command& command);
// The reference section of docs/device-tool.md, in Markdown.
std::string reference_markdown();

// The folder the device's own programs are copied from.
std::filesystem::path platform_programs();

} // namespace devsim
