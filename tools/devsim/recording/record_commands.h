// `devsim record`: what a person does to the device, kept as a file of devsim commands
// (recording.h), which `devsim replay` (cli/replay_command.h) plays back.
#pragma once

#include "../device/connection.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Records the device's input, from whichever tool it comes, into `file` until SIGINT or SIGTERM
// (or `devsim record --stop`) ends the recording or the device stops. One recording a device.
int record(const std::filesystem::path& root, const std::filesystem::path& file);
// The file the device's running recording writes, or nothing when none runs.
std::optional<std::filesystem::path> running_recording(const std::filesystem::path& root);
// Ends the device's running recording and returns once it has written its file.
int stop_recording(const std::filesystem::path& root);

// Tells the device the devsim command just given that changes it without a request of its own
// standing for it (install, uninstall, push, kill), in the words a recording gives it again: the
// server logs it as input, so that `devsim record` keeps it. False, said on stderr, when the
// device did not take it.
bool note_for_recordings(DeviceConnection& connection, const std::vector<std::string>& words);

} // namespace devsim
