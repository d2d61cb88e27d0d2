// The scroll bar's rules in-process: when it shows, what becomes of the track position, where its
// parts lie and which position a dragged thumb stands for; and what ScrollWindowEx uncovers.
#include "include/device_constants.h"
#include "server/window_manager/services/scroll_bar_rules.h"
#include "server/window_manager/services/window_scrolling.h"

#include <gtest/gtest.h>

#include <string>

namespace tapdock::testing {
namespace {

using device::protocol::ScrollInfo;
using device::server::apply_scroll_info;
using device::server::ScrollBarPart;
using device::server::ScrollBarState;

// Checks scroll bar arithmetic as plain function calls: a ScrollInfo or ScrollBarState goes in and
// the returned value is compared, so no window or server is involved. apply_scroll_info takes a
// bar's old state and a change and returns the new state, while the geometry functions work from a
// bar's length and arrow size. The window scrolling test does the same for the area that a move
// leaves to be repainted. Most tests walk a table of cases and label failures with the case.
constexpr std::uint32_t range_and_page = SIF_RANGE | SIF_PAGE;

// A range counts both of its ends: 0 .. 29 is 30 positions and fits a page of 30, while 0 .. 30 is
// 31 and leaves one to scroll to. SIF_DISABLENOSCROLL turns the hiding into a disabled but visible
// bar. A change with SIF_POS alone must not decide visibility anew.
TEST(ScrollBarRules, BarShowsWhileTheRangeIsMoreThanThePage) {
    struct Case {
        const char* what;
        bool shown_before;
        ScrollInfo change;
        bool shown_after;
    } cases[] = {
        {"a range beyond the page brings it", false, {range_and_page, 0, 66, 30, 0, 0}, true},
        {"a page that covers the range takes it", true, {range_and_page, 0, 29, 30, 0, 0}, false},
        {"one position to spare keeps it", true, {range_and_page, 0, 30, 30, 0, 0}, true},
        {"an empty range takes it", true, {SIF_RANGE, 0, 0, 0, 0, 0}, false},
        {"SIF_DISABLENOSCROLL keeps it, disabled",
         true,
         {range_and_page | SIF_DISABLENOSCROLL, 0, 29, 30, 0, 0},
         true},
        {"SIF_DISABLENOSCROLL shows it, disabled",
         false,
         {range_and_page | SIF_DISABLENOSCROLL, 0, 29, 30, 0, 0},
         true},
        {"a position alone keeps a disabled bar", true, {SIF_POS, 0, 0, 0, 5, 0}, true},
        {"a position alone leaves a hidden bar hidden", false, {SIF_POS, 0, 0, 0, 5, 0}, false},
    };
    for (const auto& entry : cases) {
        ScrollBarState before;
        // The position-only cases depend on this range: were visibility worked out again from it,
        // the bar shown before would vanish.
        before.info = {SIF_ALL, 0, 20, 30, 0, 0}; // a range that fits the page
        before.visible = entry.shown_before;
        EXPECT_EQ(apply_scroll_info(before, entry.change).visible, entry.shown_after) << entry.what;
    }
    EXPECT_TRUE(device::server::initial_scroll_bar().visible);
    EXPECT_EQ(device::server::initial_scroll_bar().info.maximum, 100);
}

TEST(ScrollBarRules, TrackPositionIsThePositionUnlessTheThumbIsDragged) {
    // The last two numbers are position and track position; the 5 is dropped in favour of the 20,
    // although SIF_ALL is set.
    ScrollBarState bar = apply_scroll_info({}, {SIF_ALL, 0, 66, 30, 20, 5});
    EXPECT_EQ(bar.info.track_position, 20) << "a program cannot set it";
    // Stands in for a drag in progress, in which the track position follows the thumb and may
    // differ from the position.
    bar.pressed = ScrollBarPart::Thumb;
    bar.info.track_position = 30;
    bar = apply_scroll_info(bar, {SIF_POS, 0, 0, 0, 10, 0});
    EXPECT_EQ(bar.info.position, 10);
    EXPECT_EQ(bar.info.track_position, 30) << "the drag's place stays while it goes on";
    // The page of 30 stays from before, so the last position is 40 - 30 + 1 = 11 and the dragged
    // 30 is pulled back to it.
    bar = apply_scroll_info(bar, {SIF_RANGE, 0, 40, 0, 0, 0});
    EXPECT_EQ(bar.info.track_position, 11) << "but within the new range";
}

// The settings dialog's bar on a 268-pixel-high window: 0 .. 66, page 30, 13-pixel arrows; the
// track is 242 pixels and the thumb 108, with 134 pixels to move in over 37 positions.
ScrollInfo settings_bar(std::int32_t position) {
    // The last position is 66 - 30 + 1 = 37, which is why the tests below use 37 as the bar's end.
    return {SIF_ALL, 0, 66, 30, position, position};
}

// Each part owns its first pixel but not the one after its last. At position 0 the thumb covers
// offsets 13 to 120; at 37 it has moved by 134 and covers 147 to 254, leaving no PageDown area.
TEST(ScrollBarRules, PartsLieWhereTheThumbStands) {
    struct Case {
        std::int32_t position, offset;
        ScrollBarPart part;
    } cases[] = {
        {0, -1, ScrollBarPart::None},       {0, 0, ScrollBarPart::LineUp},
        {0, 12, ScrollBarPart::LineUp},     {0, 13, ScrollBarPart::Thumb},
        {0, 120, ScrollBarPart::Thumb},     {0, 121, ScrollBarPart::PageDown},
        {0, 254, ScrollBarPart::PageDown},  {0, 255, ScrollBarPart::LineDown},
        {0, 267, ScrollBarPart::LineDown},  {0, 268, ScrollBarPart::None},
        {37, 13, ScrollBarPart::PageUp},    {37, 146, ScrollBarPart::PageUp},
        {37, 147, ScrollBarPart::Thumb},    {37, 254, ScrollBarPart::Thumb},
        {37, 255, ScrollBarPart::LineDown},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(device::server::part_at(settings_bar(entry.position), 268, 13, entry.offset),
                  entry.part)
            << "position " << entry.position << " offset " << entry.offset;
    }
    // Offset 5 would be the upper arrow on a bar that can move.
    ScrollInfo fits{SIF_ALL, 0, 29, 30, 0, 0};
    EXPECT_EQ(device::server::part_at(fits, 268, 13, 5), ScrollBarPart::None)
        << "a bar that cannot move has no parts to press";
}

// The 134 pixels of travel give about 3.6 pixels to a position, so rounding to a pixel and back
// must return the same position for all 38 of them.
TEST(ScrollBarRules, DraggedThumbStandsForThePositionItShows) {
    for (std::int32_t position = 0; position <= 37; ++position) {
        auto thumb = device::server::thumb_extent(settings_bar(position), 268, 13);
        // The bar passed in stands at 0, so the answer can only come from the thumb's top.
        EXPECT_EQ(device::server::position_at_thumb(settings_bar(0), 268, 13, thumb.top), position);
    }
    // A thumb dragged past either end of the track stops at the first or last position.
    EXPECT_EQ(device::server::position_at_thumb(settings_bar(0), 268, 13, -500), 0);
    EXPECT_EQ(device::server::position_at_thumb(settings_bar(0), 268, 13, 500), 37);
    ScrollInfo tiny{SIF_ALL, 0, 66, 30, 0, 0};
    // Two 13-pixel arrows need 26 pixels and the bar has 20, so there is no travel to divide by.
    EXPECT_EQ(device::server::position_at_thumb(tiny, 20, 13, 10), 0) << "no room to move in";
}

// A move along one axis uncovers one strip, no larger than the client area. A diagonal move
// uncovers an L shape, reported as COMPLEXREGION with the rectangle around it, here the whole
// area. No move gives NULLREGION and an empty rectangle.
TEST(WindowScrolling, MoveUncoversAStripOrTheWholeArea) {
    const device::protocol::Rect client{0, 0, 240, 268};
    struct Case {
        std::int32_t dx, dy;
        std::int32_t region;
        device::protocol::Rect uncovered;
    } cases[] = {
        {0, -30, SIMPLEREGION, {0, 238, 240, 268}}, // content up: the bottom strip
        {0, 50, SIMPLEREGION, {0, 0, 240, 50}},     // content down: the top strip
        {-20, 0, SIMPLEREGION, {220, 0, 240, 268}},
        {0, 400, SIMPLEREGION, {0, 0, 240, 268}}, // further than the area: all of it
        {5, 5, COMPLEXREGION, {0, 0, 240, 268}},
        {0, 0, NULLREGION, {0, 0, 0, 0}},
    };
    for (const auto& entry : cases) {
        auto area = device::server::uncovered_by(client, entry.dx, entry.dy);
        std::string label = std::to_string(entry.dx) + "," + std::to_string(entry.dy);
        EXPECT_EQ(area.region, entry.region) << label;
        EXPECT_EQ(area.uncovered.left, entry.uncovered.left) << label;
        EXPECT_EQ(area.uncovered.top, entry.uncovered.top) << label;
        EXPECT_EQ(area.uncovered.right, entry.uncovered.right) << label;
        EXPECT_EQ(area.uncovered.bottom, entry.uncovered.bottom) << label;
    }
    // The move is not zero here; the empty client area alone must lead to NULLREGION.
    EXPECT_EQ(device::server::uncovered_by({0, 0, 0, 0}, 0, 10).region, NULLREGION)
        << "an empty area";
}

} // namespace
} // namespace tapdock::testing
