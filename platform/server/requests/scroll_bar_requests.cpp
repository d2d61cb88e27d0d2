// The request that reads or changes a window's vertical scroll bar.
#include "handlers.h"

#include "../scroll_bars.h"

namespace device::server {

Outcome<protocol::ScrollInfoRequest> handle(Device& device, Client&,
                                            const protocol::ScrollInfoRequest& request) {
    using Reply = protocol::ScrollInfoRequest::Reply;
    Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        return Reply{{}, false, ERROR_INVALID_WINDOW_HANDLE};
    }
    if (request.bar != SB_VERT) {
        return Reply{
            {}, false, ERROR_INVALID_PARAMETER}; // only a window's own vertical bar is kept
    }
    ScrollBarState bar = window->vertical_scroll.value_or(ScrollBarState{});
    if (request.set) {
        bar = apply_scroll_info(bar, request.info);
        window->vertical_scroll = bar;
    }
    return Reply{bar.info, bar.visible, 0};
}

} // namespace device::server
