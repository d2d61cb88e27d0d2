// `devsim replay`: a recording's commands (recording/recording.h) given again, each through the
// command table, as the person gave them.
#pragma once

#include <filesystem>

namespace devsim {

// Plays a recording back with its pauses, or with `fast` without them except while the stylus
// is down, so that a hold stays a hold. Stops at the first command the device refuses.
int replay(const std::filesystem::path& root, const std::filesystem::path& file, bool fast);

} // namespace devsim
