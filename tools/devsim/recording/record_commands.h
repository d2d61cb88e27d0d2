// `devsim record` and `devsim replay`: what a person does to the device, kept as a file of devsim
// commands (recording.h) and played back.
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
// `devsim mark NAME`: the screen as it is now becomes the golden picture NAME of the running
// recording, for the device's display profile, and the recording gets `expect screen NAME`.
int mark_screen(const std::filesystem::path& root, const std::string& name);
// Ends the device's running recording and returns once it has written its file.
int stop_recording(const std::filesystem::path& root);

// Tells the device the devsim command just given that changes it without a request of its own
// standing for it (install, uninstall, push, kill), in the words a recording gives it again: the
// server logs it as input, so that `devsim record` keeps it. False, said on stderr, when the
// device did not take it.
bool note_for_recordings(DeviceConnection& connection, const std::vector<std::string>& words);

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
