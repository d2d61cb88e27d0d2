// `devsim mark`: a screen pinned while recording (record_commands.h), checked by the replay.
#pragma once

#include <filesystem>
#include <string>

namespace devsim {

// The screen as it is now becomes the golden picture NAME of the running recording, for the
// device's display profile, and the recording gets `expect screen NAME`.
int mark_screen(const std::filesystem::path& root, const std::string& name);

} // namespace devsim
