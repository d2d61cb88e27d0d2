// Dialog units to pixels. A dialog's base units come from its font and the screen's density: a
// horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. The device's 8-point dialog font gives 6 x 13 pixels at 96 dpi and 12 x 26 at 192 dpi;
// other sizes scale with the point size. A template that names no font gets the 8-point font.
#pragma once

#include "../../../protocol/protocol.h"

#include <cstdint>

namespace device::server {

struct BaseUnits {
    std::int32_t horizontal = 6;
    std::int32_t vertical = 13;
};

BaseUnits dialog_base_units(std::uint16_t point_size, std::int32_t dpi);

// A rectangle given as position and size in dialog units, rounded to the nearest pixel.
protocol::Rect dialog_rect_to_pixels(const BaseUnits& units, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height);

} // namespace device::server
