// The headings `devsim --help` shows its commands under, by what they are for.
#pragma once

namespace CLI {
class App;
}

namespace devsim {

// Puts each of the app's commands under its heading; a command the table does not know goes
// under "Other commands".
void group_commands(CLI::App& app);

} // namespace devsim
