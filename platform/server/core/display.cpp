/*
 * Builds a screen's measurements from its name, starting from a portrait size and turning it last.
 */
#include "display.h"

#include <utility>

namespace device::server {

std::optional<Display> display_named(const std::string& name, bool landscape) {
    Display display;
    display.name = name;
    display.landscape = landscape;
    if (name == "qvga") {
        display.width = 240, display.height = 320, display.dpi = 96;
    } else if (name == "wqvga") {
        display.width = 240, display.height = 400, display.dpi = 96;
    } else if (name == "vga") {
        display.width = 480, display.height = 640, display.dpi = 192;
    } else if (name == "wvga") {
        display.width = 480, display.height = 800, display.dpi = 192;
    } else {
        // Names match exactly, case included; any other gives no display, not the default qvga.
        return std::nullopt;
    }
    // Bar heights follow density, not screen size: 52 at 192 dpi.
    display.taskbar_height = display.menu_bar_height = display.dpi == 96 ? 26 : 52;
    if (landscape) {
        // Landscape wvga becomes 800 by 480; the bars keep their heights.
        std::swap(display.width, display.height);
    }
    return display;
}

} // namespace device::server
