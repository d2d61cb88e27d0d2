/*
 * Sorts the subcommands of a CLI11 app under the headings of its help. A constant table pairs
 * command names with headings; one pass over the app's subcommands searches it for each name and
 * sets that command's group, falling back to a general heading. The pass sees the subcommands
 * present at that moment, so it has to run after they have been added.
 */
#include "command_groups.h"

#include <CLI/CLI.hpp>

#include <string_view>
#include <utility>

namespace devsim {

namespace {

// Names must match a subcommand's name exactly, and a heading must be spelled alike in each row,
// since the text itself is the group.
constexpr std::pair<std::string_view, std::string_view> command_groups[] = {
    {"start", "The device"},
    {"stop", "The device"},
    {"reboot", "The device"},
    {"status", "The device"},
    {"erase", "The device"},
    {"install", "Files and programs"},
    {"pull", "Files and programs"},
    {"run", "Files and programs"},
    {"tap", "Input, as a person gives it"},
    {"dbltap", "Input, as a person gives it"},
    {"hold", "Input, as a person gives it"},
    {"stylus", "Input, as a person gives it"},
    {"key", "Input, as a person gives it"},
    {"type", "Input, as a person gives it"},
    {"click", "Input, as a person gives it"},
    {"select", "Input, as a person gives it"},
    {"answer", "Input, as a person gives it"},
    {"close", "Input, as a person gives it"},
    {"rotate", "Input, as a person gives it"},
    {"record", "Recording and replaying input"},
    {"replay", "Recording and replaying input"},
    {"ps", "Looking at the device"},
    {"objects", "Looking at the device"},
    {"windows", "Looking at the device"},
    {"log", "Looking at the device"},
    {"screenshot", "Looking at the device"},
    {"view", "Looking at the device"},
    {"wait", "Looking at the device"},
    {"send", "Testing programs from outside"},
    {"signal", "Testing programs from outside"},
    {"shell", "Testing programs from outside"},
    {"fault", "Testing programs from outside"},
};

} // namespace

void group_commands(CLI::App& app) {
    // Passing a filter makes CLI11 list the subcommands the app has; without one it gives those
    // already parsed, of which there are none before parsing.
    for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        std::string_view group = "Other commands";
        for (const auto& [name, heading] : command_groups) {
            if (name == command->get_name()) {
                group = heading;
            }
        }
        command->group(std::string(group));
    }
}

} // namespace devsim
