// A bar's values into a program's SCROLLINFO, which both a window's bar (GetScrollInfo, in the
// client library) and the scroll bar control (SBM_GETSCROLLINFO, in the server) fill: only the
// values its mask asks for; the others stay as the caller left them.
#pragma once

#include "protocol.h"

#include "../include/device_constants.h"
#include "../include/device_types.h"

namespace device::protocol {

inline void fill_scroll_info(SCROLLINFO& info, const ScrollInfo& values) {
    if (info.fMask & SIF_RANGE) {
        info.nMin = values.minimum;
        info.nMax = values.maximum;
    }
    if (info.fMask & SIF_PAGE) {
        info.nPage = values.page;
    }
    if (info.fMask & SIF_POS) {
        info.nPos = values.position;
    }
    if (info.fMask & SIF_TRACKPOS) {
        info.nTrackPos = values.track_position;
    }
}

} // namespace device::protocol
