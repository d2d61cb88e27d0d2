// `expect`: the checks a recording makes of the device, and the same on the command line. Each
// looks at the device as it is now and says what differs: a window that is not there, a
// control's field, a device file, the event log, or the screen against its golden picture.
#pragma once

#include "../command_table.h"
#include "../../device/display_profile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

// Where a check finds what it compares with and leaves what it found.
struct CheckPlace {
    // A recording's golden pictures, a folder for each display profile (golden_picture); empty
    // on the command line, where `expect screen` names the picture's file.
    std::filesystem::path golden_folder;
    // Where a screen that differs leaves the golden picture, the screen and the difference;
    // empty: beside the golden picture.
    std::filesystem::path results;
    // The screen becomes the golden picture instead of being compared with it.
    bool update = false;
    // `expect log` looks only at entries after this sequence number.
    std::uint64_t log_after = 0;
};

// What differs from what the check expects; nothing when the device is as expected.
using CheckFailure = std::optional<std::string>;
CheckFailure run_check(const std::filesystem::path& root, const Arguments& arguments,
                       const CheckPlace& place);

// The golden pictures of the recording `file`: the folder STEM.screens beside it.
std::filesystem::path golden_folder_of(const std::filesystem::path& recording);
// The golden picture NAME for a display profile: FOLDER/qvga/NAME.png,
// FOLDER/vga-landscape/NAME.png.
std::filesystem::path golden_picture(const std::filesystem::path& folder,
                                     const DisplayProfile& profile, const std::string& name);
// Whether NAME may name a golden picture: letters, digits, '.', '-' and '_', not starting with '.'.
bool is_screen_name(const std::string& name);

} // namespace devsim
