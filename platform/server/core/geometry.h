// Window geometry comes from programs and may lie anywhere in the 32-bit range: the sums and
// differences made of it saturate at the ends of that range instead of overflowing.
#pragma once

#include "../../protocol/protocol.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace device::server {

inline std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

inline protocol::Rect rect_at(std::int64_t left, std::int64_t top, std::int64_t width,
                              std::int64_t height) {
    return {saturate(left), saturate(top), saturate(saturate(left) + width),
            saturate(saturate(top) + height)};
}

inline std::int32_t width_of(const protocol::Rect& rect) {
    return saturate(std::int64_t{rect.right} - rect.left);
}
inline std::int32_t height_of(const protocol::Rect& rect) {
    return saturate(std::int64_t{rect.bottom} - rect.top);
}

inline protocol::Rect moved_by(const protocol::Rect& rect, std::int64_t dx, std::int64_t dy) {
    return {saturate(rect.left + dx), saturate(rect.top + dy), saturate(rect.right + dx),
            saturate(rect.bottom + dy)};
}

} // namespace device::server
