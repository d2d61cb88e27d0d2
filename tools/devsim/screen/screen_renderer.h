// The device's screen as a picture: the window tree the server gives, drawn in the device's
// look at the display's size and density, as PNG.
#pragma once

#include "control_drawings.h"

#include "../../../platform/common/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsim::screen {

// Each device pixel as zoom x zoom picture pixels.
device::Result<std::string> render_png(const Screen& screen, int zoom);

// The screen's picture as pixels, for pictures made of many screens.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // 4 bytes a pixel, row by row
};
// As render_png, with the stylus's point marked where it touches the screen: a recording of the
// screen shows where the hand was.
device::Result<Frame> render_frame(const Screen& screen, int zoom);

// The centre of the tap-and-hold ring round the stylus at (x, y): moved in from the screen's
// edges as far as the ring must be to stay whole on the screen.
struct RingCentre {
    double x = 0, y = 0;
};
RingCentre hold_ring_centre(double x, double y, double unit, int width, int height);
inline constexpr double hold_ring_radius = 12; // in 96-dpi pixels, to a dot's middle
inline constexpr double hold_dot_radius = 2.2; // in 96-dpi pixels

// How many of the tap-and-hold animation's dots are lit `elapsed_ms` into a hold of `delay_ms`.
int lit_hold_dots(std::int64_t elapsed_ms, std::uint32_t delay_ms);
inline constexpr int hold_dots = 8;

} // namespace devsim::screen
