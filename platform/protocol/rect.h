// A rectangle in pixels, as every request and the window snapshot carry it.
#pragma once

#include "wire.h"

#include <cstdint>

namespace device::protocol {

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    DEVICE_FIELDS(left, top, right, bottom)
};

} // namespace device::protocol
