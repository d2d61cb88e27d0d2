/*
 * Holds the arithmetic of a scroll bar, free of windows and messages: what a change makes of its
 * state, where the thumb lies and which part a point hits. apply_scroll_info keeps page and
 * position within the range, and the geometry functions build on that. thumb_extent and
 * position_at_thumb share track_of, so a dragged thumb maps back to the position it is drawn for.
 */
#include "scroll_bar_rules.h"

#include "../../../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

// Both ends count, so 0 to 100 spans 101. The sum is 64-bit because a full 32-bit range would
// overflow.
std::int64_t span_of(const protocol::ScrollInfo& info) {
    return std::int64_t{info.maximum} - info.minimum + 1;
}

// The highest position at which a whole page still fits: 0 to 100 with a page of 10 gives 100 - 9
// = 91. Pages of 0 and 1 both leave the maximum itself.
std::int64_t upper_bound_of(const protocol::ScrollInfo& info) {
    return std::int64_t{info.maximum} - std::max<std::int64_t>(std::int64_t{info.page} - 1, 0);
}

// Holds the page, then the position, to what the range allows.
void clamp(protocol::ScrollInfo& info) {
    // The page comes first because highest_position depends on it. A page of 500 on 0 to 100
    // becomes 101, which leaves 0 as the only position.
    info.page = static_cast<std::uint32_t>(std::clamp<std::int64_t>(info.page, 0, span_of(info)));
    info.position = std::clamp(info.position, info.minimum, highest_position(info));
}

// The track between the two arrows, and the room the thumb has to move in it.
struct Track {
    std::int64_t length = 0;
    std::int64_t thumb = 0;
};

Track track_of(const protocol::ScrollInfo& info, std::int32_t length, std::int32_t width) {
    Track track;
    track.length = std::max<std::int64_t>(std::int64_t{length} - 2 * std::int64_t{width}, 0);
    // Without a page the thumb is as long as an arrow. With length 126, width 13, range 0 to 100
    // and page 10, the track is 100 and the thumb 100 * 10 / 101 = 9; half the width is the least,
    // unless the track is shorter still.
    std::int64_t proportional =
        info.page == 0 ? width : track.length * std::int64_t{info.page} / span_of(info);
    track.thumb = std::min(track.length, std::max<std::int64_t>(proportional, width / 2));
    return track;
}

} // namespace

ScrollBarState initial_scroll_bar() {
    ScrollBarState bar;
    bar.info = {SIF_ALL, 0, 100, 0, 0, 0};
    bar.visible = true;
    return bar;
}

std::int32_t highest_position(const protocol::ScrollInfo& info) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(upper_bound_of(info), info.minimum, info.maximum));
}

// False when the page covers the whole range, as with 0 to 9 and a page of 10.
bool is_scrollable(const protocol::ScrollInfo& info) {
    return info.minimum < upper_bound_of(info);
}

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
    // Clamped once after all fields are in, so a position sent along with a wider range is held to
    // the new range, not the old one.
    clamp(info);
    // During a drag the thumb keeps its own place and is only held within the range; otherwise it
    // follows the position.
    if (bar.pressed == ScrollBarPart::Thumb) {
        info.track_position = std::clamp(info.track_position, info.minimum, highest_position(info));
    } else {
        info.track_position = info.position;
    }
    // A new range or page decides whether the bar is needed: one that is not goes, or with
    // SIF_DISABLENOSCROLL stays, disabled. A position alone changes nothing of that.
    if (change.mask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
        bar.visible = is_scrollable(info) || (change.mask & SIF_DISABLENOSCROLL) != 0;
    }
    return bar;
}

std::int32_t scroll_bar_width(std::int32_t dpi) {
    return std::max(1, 13 * dpi / 96);
}

ThumbExtent thumb_extent(const protocol::ScrollInfo& info, std::int32_t length,
                         std::int32_t width) {
    Track track = track_of(info, length, width);
    std::int64_t room = track.length - track.thumb;
    std::int64_t positions = std::int64_t{highest_position(info)} - info.minimum;
    // Uses track_position, so the thumb follows a drag before the position changes. In the example
    // at track_of the room is 91 for 91 steps, so position 50 puts the top at 13 + 50 = 63.
    std::int64_t offset =
        positions > 0 ? room * (std::int64_t{info.track_position} - info.minimum) / positions : 0;
    std::int64_t top = width + std::clamp<std::int64_t>(offset, 0, room);
    return {static_cast<std::int32_t>(top), static_cast<std::int32_t>(top + track.thumb)};
}

ScrollBarPart part_at(const protocol::ScrollInfo& info, std::int32_t length, std::int32_t width,
                      std::int32_t offset) {
    // A bar that cannot scroll has no parts at all, not even its arrows.
    if (offset < 0 || offset >= length || !is_scrollable(info)) {
        return ScrollBarPart::None;
    }
    if (offset < width) {
        return ScrollBarPart::LineUp;
    }
    if (offset >= std::int64_t{length} - width) {
        return ScrollBarPart::LineDown;
    }
    ThumbExtent thumb = thumb_extent(info, length, width);
    if (offset < thumb.top) {
        return ScrollBarPart::PageUp;
    }
    return offset < thumb.bottom ? ScrollBarPart::Thumb : ScrollBarPart::PageDown;
}

std::int32_t position_at_thumb(const protocol::ScrollInfo& info, std::int32_t length,
                               std::int32_t width, std::int32_t thumb_top) {
    Track track = track_of(info, length, width);
    std::int64_t room = track.length - track.thumb;
    std::int64_t positions = std::int64_t{highest_position(info)} - info.minimum;
    // With no room or a single position there is nothing to choose, and the division below would
    // be by zero if the room were.
    if (room <= 0 || positions <= 0) {
        return info.minimum;
    }
    // `thumb_top` counts from the start of the bar, as ThumbExtent does, so the arrow is taken off
    // first: 63 - 13 = 50, and (50 * 91 + 45) / 91 gives 50 again.
    std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{thumb_top} - width, 0, room);
    // Rounded to the nearest position, so that each position's thumb place gives it back.
    std::int64_t position = info.minimum + (offset * positions + room / 2) / room;
    return static_cast<std::int32_t>(position);
}

} // namespace device::server
