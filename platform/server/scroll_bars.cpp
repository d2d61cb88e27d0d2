/*
 * Merges a requested change into a scroll bar's stored values, using the mask to leave unnamed
 * values alone, then forces page, position and track position back inside the range. Visibility is
 * worked out last, from the corrected values.
 */
#include "scroll_bars.h"

#include "../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

// Widened to 64 bits first, since a full 32-bit range would overflow.
std::int64_t span_of(const protocol::ScrollInfo& info) {
    return std::int64_t{info.maximum} - info.minimum + 1;
}

std::int64_t highest_position(const protocol::ScrollInfo& info) {
    return std::int64_t{info.maximum} - std::max<std::int64_t>(std::int64_t{info.page} - 1, 0);
}

// Holds the page, then the position, to what the range allows.
void clamp(protocol::ScrollInfo& info) {
    // The page goes first because the highest position depends on it.
    info.page = static_cast<std::uint32_t>(std::clamp<std::int64_t>(info.page, 0, span_of(info)));
    std::int64_t highest = std::max<std::int64_t>(highest_position(info), info.minimum);
    info.position =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(info.position, info.minimum, highest));
}

} // namespace

ScrollBarState apply_scroll_info(ScrollBarState bar, const protocol::ScrollInfo& change) {
    protocol::ScrollInfo& info = bar.info;
    if (change.mask & SIF_PAGE) {
        info.page = change.page;
    }
    if (change.mask & SIF_POS) {
        info.position = change.position;
    }
    if (change.mask & SIF_RANGE) {
        info.minimum = change.minimum;
        info.maximum = change.maximum;
        if (info.minimum > info.maximum) {
            info.minimum = info.maximum = 0;
        }
    }
    // Runs for a range change alone too: page 10 at position 90, cut to 0 .. 49, moves to 40.
    clamp(info);
    if (change.mask & SIF_TRACKPOS) {
        info.track_position = change.track_position;
    }
    info.track_position =
        std::clamp(info.track_position, info.minimum, std::max(info.minimum, info.maximum));
    bar.visible = info.minimum < highest_position(info);
    return bar;
}

} // namespace device::server
