// ScrollWindowEx: moving a window's client area contents, and with SW_SCROLLCHILDREN its child
// windows, by dx, dy. The device draws nothing, so what is moved is the children; the answer says
// what the move uncovered, which SW_INVALIDATE would have repainted.
#pragma once

#include "../../core/device.h"

#include <functional>

namespace device::server {

struct ScrolledArea {
    std::int32_t region = 0; // NULLREGION: nothing uncovered; SIMPLEREGION: one rectangle;
                             // COMPLEXREGION: more (a move in both directions)
    Rect uncovered;          // in client pixels: the rectangle, or the bounds of the region
};

// What a move by dx, dy of `area` (client pixels) uncovers.
ScrolledArea uncovered_by(const Rect& area, std::int32_t dx, std::int32_t dy);

// Moves the children that meet the scroll rectangle (every child without one) and tells each
// with WM_MOVE, in creation order; `done` gets the answer once they have all answered.
void scroll_window(Device& device, const protocol::ScrollWindowRequest& request,
                   std::function<void(ScrolledArea)> done);

} // namespace device::server
