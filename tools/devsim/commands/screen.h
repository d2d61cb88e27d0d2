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

// How `compare_screen` compares the screen with a golden picture: pixel-exact with a tolerance
// of 0, or letting each colour channel differ by up to `tolerance`. The screen is written to
// `actual` and, when it differs, the golden picture marked where it does to `difference`; with
// `update`, the screen becomes the golden picture instead.
struct ScreenComparison {
    std::filesystem::path golden, actual, difference;
    int tolerance = 0;
    bool update = false;
};
// 0 when the screen is the golden picture, 1 when it differs or there is none, 2 when the
// screen could not be drawn or a file not written.
int compare_screen(const std::filesystem::path& root, const ScreenComparison& comparison);

// Replaces this process with devsim-draw, beside it, given these words; returns only when that
// cannot be done, with the exit code.
int draw(const std::vector<std::string>& words);
// Runs devsim-draw with these words as a child: its exit code once it has ended, and what it
// said on stderr.
struct DrawOutcome {
    int exit_code = 0;
    std::string said;
};
DrawOutcome run_draw(const std::vector<std::string>& words);

} // namespace devsim
