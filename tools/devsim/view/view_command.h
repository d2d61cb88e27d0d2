// `devsim view`: the live view in a browser, run in devsim-draw beside the screen's commands.
#pragma once

#include <filesystem>

namespace devsim {

// Serves the view on 127.0.0.1:port (0: a free port) until the device stops or the tool is
// interrupted; prints the page's address, which carries a token made for this start.
int serve_view(const std::filesystem::path& root, int port);

} // namespace devsim
