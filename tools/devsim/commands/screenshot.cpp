// devsim screenshot: the screen as the device shows it now, as a PNG file.
#include "../device/requests.h"
#include "screen.h"

#include "../screen/screen_renderer.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace devsim {

// Asks the device for its screen, renders it to PNG in memory and writes that out. A scale outside
// 1 to 8 gives 2 before the device is asked; every later failure gives 1.
int take_screenshot(const std::filesystem::path& root, const std::filesystem::path& file,
                    int scale) {
    if (scale < 1 || scale > 8) {
        report("--scale must be between 1 and 8");
        return 2;
    }
    auto screen = ask_device(root, device::protocol::ScreenRequest{});
    if (!screen) {
        return 1;
    }
    auto png = screen::render_png(*screen, scale);
    if (!png) {
        report(png.failure().message);
        return 1;
    }
    // Opening empties an existing file, so it waits until the PNG is complete.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png->data(), static_cast<std::streamsize>(png->size()));
    out.close();
    if (!out) {
        report("cannot write " + file.string() + ": " + std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace devsim
