// The device's screen: its size and density, and the bars the shell keeps at its edges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace device::server {

struct Display {
    std::string name = "qvga";
    bool landscape = false;
    std::int32_t width = 240;
    std::int32_t height = 320;
    std::int32_t dpi = 96;
    std::int32_t taskbar_height = 26;
    std::int32_t menu_bar_height = 26;
};

// qvga, vga, wqvga or wvga, portrait or landscape.
std::optional<Display> display_named(const std::string& name, bool landscape);

} // namespace device::server
