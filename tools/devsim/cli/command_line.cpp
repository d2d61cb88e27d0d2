#include "command_line.h"

#include "../commands/files.h"
#include "../commands/input.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace devsim {

namespace {

constexpr std::size_t help_width = 68; // beside CLI11's 30 columns of names: 98 in all
constexpr const char* root_help = "default ./device or $DEVSIM_ROOT";

// The text broken into lines of at most `width` characters, at spaces.
std::string wrapped(const std::string& text, std::size_t width = help_width) {
    std::string out;
    std::size_t line_length = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t word_length = end - start;
        if (line_length > 0 && line_length + 1 + word_length > width) {
            out += '\n';
            line_length = 0;
        } else if (line_length > 0) {
            out += ' ';
            ++line_length;
        }
        out.append(text, start, word_length);
        line_length += word_length;
        start = end + 1;
    }
    return out;
}

std::optional<long long> whole_number(const std::string& text) {
    return parse_number(text);
}

CLI::Validator range_check(const OptionSpec& option) {
    return CLI::Validator(
        [option](std::string& text) -> std::string {
            std::string range = "a number from " + std::to_string(option.lowest) + " to " +
                                std::to_string(option.highest);
            if (option.kind == OptionKind::Decimal) {
                char* end = nullptr;
                double value = std::strtod(text.c_str(), &end);
                bool whole_text = !text.empty() && end != nullptr && *end == '\0';
                return whole_text && value >= static_cast<double>(option.lowest) &&
                               value <= static_cast<double>(option.highest)
                           ? ""
                           : "\"" + text + "\" is not " + range;
            }
            auto value = whole_number(text);
            return value && *value >= option.lowest && *value <= option.highest
                       ? ""
                       : "\"" + text + "\" is not " + range;
        },
        "", "range");
}

CLI::Validator choice_check(const OptionSpec& option) {
    return CLI::Validator(
        [option](std::string& text) -> std::string {
            std::string known;
            for (const auto& choice : option.choices) {
                if (choice == text) {
                    return "";
                }
                known += (known.empty() ? "" : ", ") + choice;
            }
            return "\"" + text + "\" is not one of " + known;
        },
        "", "choice");
}

// Adds one option of the table to the command's parser. Its help goes in by description():
// CLI11 would take a string given beside the name for the variable that receives the value.
void add_option(CLI::App& parser, const OptionSpec& option) {
    std::string help = wrapped(full_help(option));
    switch (option.kind) {
        case OptionKind::Flag:
            parser.add_flag(option.name)->description(help);
            return;
        case OptionKind::Rest:
            return; // taken from the words before the parser sees them: split_rest

        case OptionKind::Words:
            parser.add_option(option.name)
                ->description(help)
                ->type_name(placeholder_of(option))
                ->expected(-1) // one or more
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->required(option.required);
            return;
        case OptionKind::Repeated:
            parser.add_option(option.name)
                ->description(help)
                ->type_name(placeholder_of(option))
                ->expected(1)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            return;
        case OptionKind::Text:
        case OptionKind::Number:
        case OptionKind::Decimal:
            break;
    }
    auto* added = parser.add_option(option.name)->description(help)->required(option.required);
    added->type_name(placeholder_of(option));
    if (option.kind == OptionKind::Number || option.kind == OptionKind::Decimal) {
        added->check(range_check(option));
    }
    if (!option.choices.empty()) {
        added->check(choice_check(option));
    }
}

// What the parser has taken for the command's options, with the defaults of those not given.
Arguments arguments_of(const Command& command, CLI::App& parser) {
    Arguments arguments;
    for (const auto& option : command.options) {
        if (option.kind == OptionKind::Rest) {
            continue;
        }
        const CLI::Option* parsed = parser.get_option(option.name);
        if (parsed->count() > 0) {
            arguments.values[option.name] =
                option.kind == OptionKind::Flag ? std::vector<std::string>{} : parsed->results();
        } else if (!option.fallback.empty()) {
            arguments.values[option.name] = {option.fallback};
        }
    }
    return arguments;
}

// What a command's own help ends with: the words it passes on, which its parser does not take,
// and the global option that every command takes.
std::string help_footer(const Command& command) {
    std::string footer;
    const char* where = "before the command or after it";
    for (const auto& option : command.options) {
        if (option.kind == OptionKind::Rest) {
            footer += "\n" + wrapped(option.name + "...: " + full_help(option)) + "\n";
            where = "before the command: the words after it are passed on";
        }
    }
    return footer + "\n" +
           wrapped("Every command also takes --root DIR, the device's folder (" +
                   std::string(root_help) + "), " + where + ".");
}

CLI::App* add_command(CLI::App& app, const Command& command) {
    auto* parser = app.add_subcommand(command.name, wrapped(command.help));
    parser->group(command.group);
    parser->footer(help_footer(command));
    for (const auto& option : command.options) {
        add_option(*parser, option);
    }
    return parser;
}

std::string default_root() {
    const char* from_environment = std::getenv("DEVSIM_ROOT");
    return from_environment != nullptr && *from_environment != '\0' ? from_environment : "device";
}

// Where the first word is that is neither a global option nor its value: the command's name.
std::optional<std::size_t> command_index(const std::vector<std::string>& words) {
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (words[index] == "--root") {
            ++index;
        } else if (!words[index].starts_with("-")) {
            return index;
        }
    }
    return std::nullopt;
}

// The option that takes every word after the command's first positional, if it has one.
const OptionSpec* rest_option(const Command& command) {
    for (const auto& option : command.options) {
        if (option.kind == OptionKind::Rest) {
            return &option;
        }
    }
    return nullptr;
}

// For a command whose words after its first positional are a program's (run PATH WORDS...):
// those words, taken out of `words` from `start` on, so that none of them (--help, --root) is
// read as devsim's.
std::vector<std::string> split_rest(const Command& command, std::vector<std::string>& words,
                                    std::size_t start) {
    if (rest_option(command) == nullptr) {
        return {};
    }
    for (std::size_t index = start; index < words.size(); ++index) {
        if (words[index] == "--root") {
            ++index;
        } else if (!words[index].starts_with("-")) {
            std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                          words.end());
            words.resize(index + 1);
            return rest;
        }
    }
    return {};
}

// For a command that takes a device path and was given no word that begins with a backslash:
// the hint that the shell takes unquoted backslashes away.
std::string lost_backslash_hint(const Command& command, const std::vector<std::string>& words) {
    bool takes = std::ranges::any_of(
        command.options, [](const OptionSpec& option) { return option.name == "DEVICE-PATH"; });
    bool given =
        std::ranges::any_of(words, [](const std::string& word) { return word.starts_with("\\"); });
    return takes && !given ? device_path_hint("") : "";
}

} // namespace

device::Result<Arguments> parse_command(const Command& command, std::vector<std::string> words) {
    CLI::App app;
    auto* parser = add_command(app, command);
    auto rest = split_rest(command, words, 0);
    words.insert(words.begin(), command.name);
    std::reverse(words.begin(), words.end()); // CLI11 takes them last first
    try {
        app.parse(words);
    } catch (const CLI::ParseError& error) {
        return device::Failure{0, error.what()};
    }
    Arguments arguments = arguments_of(command, *parser);
    if (const OptionSpec* option = rest_option(command)) {
        arguments.values[option->name] = std::move(rest);
    }
    return arguments;
}

int run_command_line(int argc, char** argv) {
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    auto named = command_index(words);
    const Command* chosen = named ? find_command(words[*named]) : nullptr;
    if (named && chosen == nullptr) {
        std::cerr << "devsim: unknown command '" << words[*named] << "'";
        if (const Command* nearest = nearest_command(words[*named])) {
            std::cerr << " (did you mean '" << nearest->name << "'?)";
        }
        std::cerr << "\ndevsim --help lists the commands\n";
        return 2;
    }
    CLI::App app{"devsim: a simulated Windows Mobile device", "devsim"};
    app.require_subcommand(1);
    // Global options may come before the command or after it: `devsim start --root DIR`.
    app.fallthrough();
    std::string root_text = default_root();
    app.add_option("--root", root_text, "the device's folder (" + std::string(root_help) + ")")
        ->type_name("DIR")
        ->check([](const std::string& text) {
            return text.empty() ? std::string("the device's folder cannot be empty") : "";
        });
    std::vector<std::pair<const Command*, CLI::App*>> parsers;
    // Only the named command's parser is made: making all of them costs a start more than the
    // rest of the tool's. Without a command, every one is, for the help.
    for (const auto& command : command_table()) {
        if (chosen == nullptr || chosen == &command) {
            parsers.emplace_back(&command, add_command(app, command));
        }
    }
    std::vector<std::string> rest;
    if (chosen != nullptr) {
        rest = split_rest(*chosen, words, *named + 1);
    }
    std::reverse(words.begin(), words.end()); // CLI11 takes them last first
    try {
        app.parse(words);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error); // --help
        }
        // Said as every other refusal is, with where the command's words are explained.
        std::cerr << "devsim: " << error.what()
                  << (chosen == nullptr ? std::string() : lost_backslash_hint(*chosen, words))
                  << "\n"
                  << "devsim " << (chosen == nullptr ? "" : chosen->name + " ")
                  << "--help says what it takes\n";
        return 2;
    }
    for (auto& [command, parser] : parsers) {
        if (parser->parsed()) {
            Arguments arguments = arguments_of(*command, *parser);
            if (const OptionSpec* option = rest_option(*command)) {
                arguments.values[option->name] = rest;
            }
            arguments.root = std::filesystem::absolute(root_text).lexically_normal();
            return command->run(arguments);
        }
    }
    return 2;
}

} // namespace devsim
