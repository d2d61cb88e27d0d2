// The display profile a device remembers in its root (ROOT/display, "qvga portrait"): the one it
// started with last, turned as `devsim rotate` left it. A start without a profile uses it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

struct DisplayProfile {
    std::string name = "qvga";
    bool landscape = false;
    bool operator==(const DisplayProfile&) const = default;
};

// The remembered profile; nothing when the device has none or its file is damaged.
std::optional<DisplayProfile> remembered_profile(const std::filesystem::path& root);
bool remember_profile(const std::filesystem::path& root, const DisplayProfile& profile);
// The profile of the device at `root` as it runs now; nothing when it does not answer.
std::optional<DisplayProfile> running_profile(const std::filesystem::path& root);
// "vga landscape"
std::string profile_text(const DisplayProfile& profile);

} // namespace devsim
