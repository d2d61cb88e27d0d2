// The device tool's command line, made from the command table: parsing, the grouped help, the
// message for an unknown command.
#pragma once

#include "command_table.h"

#include "../../../platform/common/result.h"

#include <string>
#include <vector>

namespace devsim {

// Parses and runs a whole command line; gives the tool's exit code.
int run_command_line(int argc, char** argv);

// Parses one command's words (those after its name) as the command line would; a wrong word
// gives the parser's message.
device::Result<Arguments> parse_command(const Command& command, std::vector<std::string> words);

} // namespace devsim
