// A window's own scroll bar and the device's rules for changing it: the page is applied first,
// then the position, then the range (a range whose minimum is above its maximum becomes 0 .. 0);
// then the page is held to 0 .. max - min + 1 and the position to min .. max - max(page - 1, 0).
// The bar shows when min is below that upper bound and goes when it is not, unless the change
// asks with SIF_DISABLENOSCROLL to show it disabled instead. Programs cannot set the track
// position: it is the position except while the stylus drags the thumb.
//
// Its place: a strip as wide as bar_width along the right edge of the window, an arrow square at
// each end and the track between them, in which the thumb's length stands to the track's as the
// page to the range.
#pragma once

#include "../../core/windows.h"

namespace device::server {

// The bar a window made with WS_VSCROLL starts with: 0 .. 100, page 0, position 0, shown.
ScrollBarState initial_scroll_bar();

// The bar after SetScrollInfo with `change` (its mask says which values it gives).
ScrollBarState apply_scroll_info(ScrollBarState bar, const protocol::ScrollInfo& change);

// Whether the bar can move at all: its range is more than its page.
bool is_scrollable(const protocol::ScrollInfo& info);
// The highest position the rules allow (never below the minimum).
std::int32_t highest_position(const protocol::ScrollInfo& info);

// The bar's width, and the length of its arrows, at the display's density.
std::int32_t scroll_bar_width(std::int32_t dpi);

// The thumb's extent along a bar `length` pixels long and `width` wide, from the bar's top.
struct ThumbExtent {
    std::int32_t top = 0, bottom = 0;
};
ThumbExtent thumb_extent(const protocol::ScrollInfo& info, std::int32_t length, std::int32_t width);
// The part of the bar at `offset` pixels from its top; None off the bar or when it cannot move.
ScrollBarPart part_at(const protocol::ScrollInfo& info, std::int32_t length, std::int32_t width,
                      std::int32_t offset);
// The position the thumb stands for when its top is at `thumb_top` pixels from the bar's top.
std::int32_t position_at_thumb(const protocol::ScrollInfo& info, std::int32_t length,
                               std::int32_t width, std::int32_t thumb_top);

} // namespace device::server
