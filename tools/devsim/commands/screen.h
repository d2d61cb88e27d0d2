// The device's screen: a screenshot as PNG and a recording as WebP. These, and the live view
// (view/view_command.h), run in devsim-draw (draw_main.cpp), which devsim starts in its own place
// through `draw`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

int take_screenshot(const std::filesystem::path& root, const std::filesystem::path& file,
                    int scale);
// Records the screen into an animated WebP picture until SIGINT or SIGTERM, `max_seconds` (0: no
// limit) or the device's end, whichever comes first.
int record_screen(const std::filesystem::path& root, const std::filesystem::path& file, int scale,
                  double max_seconds);

// Replaces this process with devsim-draw, beside it, given these words; returns only when that
// cannot be done, with the exit code.
int draw(const std::vector<std::string>& words);

} // namespace devsim
