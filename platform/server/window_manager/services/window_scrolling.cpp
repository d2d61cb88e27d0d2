/*
 * Works out what a scroll uncovers and moves the child windows that go with it. scroll_window cuts
 * the scrolled area down to the client area and the clip, asks uncovered_by for the answer, then
 * shifts the children and sends their WM_MOVE messages. The answer is fixed before any child hears
 * of the move, so nothing a child does in reply alters it.
 */
#include "window_scrolling.h"

#include "../../core/geometry.h"
#include "../../core/message_words.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

#include <algorithm>
#include <cstdlib>

namespace device::server {

namespace {

// Rectangles that only touch share no pixel and give the default Rect, not one with crossed edges.
Rect intersection(const Rect& first, const Rect& second) {
    Rect both{std::max(first.left, second.left), std::max(first.top, second.top),
              std::min(first.right, second.right), std::min(first.bottom, second.bottom)};
    if (both.left >= both.right || both.top >= both.bottom) {
        return {};
    }
    return both;
}

bool is_empty(const Rect& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

bool meets(const Rect& first, const Rect& second) {
    return !is_empty(intersection(first, second));
}

} // namespace

ScrolledArea uncovered_by(const Rect& area, std::int32_t dx, std::int32_t dy) {
    if (is_empty(area) || (dx == 0 && dy == 0)) {
        return {NULLREGION, {}};
    }
    // Held in 64 bits to match std::llabs, which can take the lowest 32-bit dx or dy without
    // overflow.
    std::int64_t width = width_of(area);
    std::int64_t height = height_of(area);
    if (std::llabs(dx) >= width || std::llabs(dy) >= height) {
        return {SIMPLEREGION, area}; // all of it moved out: all of it is uncovered
    }
    if (dx != 0 && dy != 0) {
        // In an area of 100 by 80 moved by 10, 5 the strips are the left 10 columns and the top 5
        // rows, whose common bounds are the whole area.
        return {COMPLEXREGION, area}; // a strip along a side and one along the top or bottom
    }
    // The strip lies on the side the contents move away from: for rows 0 to 80, a dy of -20
    // uncovers 60 to 80 and a dy of 20 uncovers 0 to 20.
    Rect strip = area;
    if (dy > 0) {
        strip.bottom = saturate(std::int64_t{area.top} + dy);
    } else if (dy < 0) {
        strip.top = saturate(std::int64_t{area.bottom} + dy);
    } else if (dx > 0) {
        strip.right = saturate(std::int64_t{area.left} + dx);
    } else {
        strip.left = saturate(std::int64_t{area.right} + dx);
    }
    return {SIMPLEREGION, strip};
}

void scroll_window(Device& device, const protocol::ScrollWindowRequest& request,
                   std::function<void(ScrolledArea)> done) {
    Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        done({});
        return;
    }
    Rect client{0, 0, width_of(window->rect), height_of(window->rect)};
    Rect area = intersection(request.scroll.value_or(client), client);
    // The clip narrows only the uncovered area; the choice of children below does not look at it.
    if (request.clip) {
        area = intersection(area, *request.clip);
    }
    ScrolledArea answer = uncovered_by(area, request.dx, request.dy);
    std::vector<SentMessage> moves;
    if ((request.flags & SW_SCROLLCHILDREN) != 0 && (request.dx != 0 || request.dy != 0)) {
        for (WindowHandle handle : window->children) {
            Window* child = device.windows.find(handle);
            // Tested against the scroll rectangle as requested, not cut to the client area, so a
            // child lying outside the client area can still move.
            if (child == nullptr || (request.scroll && !meets(child->rect, *request.scroll))) {
                continue;
            }
            // Every chosen child is moved before the first WM_MOVE is sent, so a child answering
            // it finds its siblings already in their new places.
            child->rect = moved_by(child->rect, request.dx, request.dy);
            moves.push_back({handle, WM_MOVE, 0,
                             pack_words(static_cast<std::uint32_t>(child->rect.left),
                                        static_cast<std::uint32_t>(child->rect.top))});
        }
    }
    send_in_order(device, std::move(moves), [done, answer] { done(answer); });
}

} // namespace device::server
