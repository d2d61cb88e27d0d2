// The device tool's commands that make, start, stop, reset and erase a device. Each returns the
// tool's exit code: 0 on success, 1 when the device refused or failed, 2 for a wrong use of the
// tool.
#pragma once

#include "../device/connection.h"

#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

struct StartOptions {
    // The display profile asked for; without one the device's remembered profile (qvga
    // portrait for a new device).
    std::optional<std::string> display;
    bool landscape = false;
    bool landscape_given = false;
    bool long_hold_delay = false;
    bool no_shell = false;
    bool trace = false;
};

int start_device(const std::filesystem::path& root, const StartOptions& options,
                 const std::filesystem::path& programs);
int stop_device(const std::filesystem::path& root);
// The soft reset: every program ends as on a power cycle, the shell starts again.
int reboot_device(const std::filesystem::path& root);
// Makes what a fresh device has in its folder, leaving what is there already: fs/ with its
// folders and the device's own programs, run/.
bool make_device(const device::DeviceLayout& layout, const std::filesystem::path& programs);
// Stops the device if it runs and returns its folder to a fresh device's state; refuses a folder
// that is not a device's.
int erase_device(const std::filesystem::path& root, const std::filesystem::path& programs);

} // namespace devsim
