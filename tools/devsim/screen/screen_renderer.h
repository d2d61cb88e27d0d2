// The device's screen as a picture: the window tree the server gives, drawn in the device's
// look at the display's size and density, as PNG.
#pragma once

#include "control_drawings.h"

#include "../../../platform/common/result.h"

#include <string>

namespace devsim::screen {

// Each device pixel as zoom x zoom picture pixels.
device::Result<std::string> render_png(const Screen& screen, int zoom);

// How many of the tap-and-hold animation's dots are lit `elapsed_ms` into a hold of `delay_ms`.
int lit_hold_dots(std::int64_t elapsed_ms, std::uint32_t delay_ms);
inline constexpr int hold_dots = 8;

} // namespace devsim::screen
