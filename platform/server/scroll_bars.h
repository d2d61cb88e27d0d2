// A window's own scroll bar and the device's rules for changing it: the page is applied first,
// then the position, then the range (a range whose minimum is above its maximum becomes 0 .. 0);
// then the page is held to 0 .. max - min + 1 and the position to min .. max - max(page - 1, 0).
// The bar is hidden when min >= that upper bound.
#pragma once

#include "windows.h"

namespace device::server {

// The bar after SetScrollInfo with `change` (its mask says which values it gives).
ScrollBarState apply_scroll_info(ScrollBarState bar, const protocol::ScrollInfo& change);

} // namespace device::server
