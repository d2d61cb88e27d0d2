// `devsim replay`: a recording's commands (recording/recording.h) given again, each through the
// command table, as the person gave them.
#pragma once

#include <filesystem>

namespace devsim {

struct ReplayOptions {
    // Without the pauses, except while the stylus is down, so that a hold stays a hold.
    bool fast = false;
    // Where a screen check that fails leaves its pictures; empty: beside the golden picture.
    std::filesystem::path results;
    // Screen checks write the screen as their golden picture instead of comparing.
    bool update = false;
};
// Plays a recording back with its pauses (or fast). Stops at the first command the device
// refuses or the first check that fails, said as FILE:LINE: and the reason.
int replay(const std::filesystem::path& root, const std::filesystem::path& file,
           const ReplayOptions& options);

} // namespace devsim
