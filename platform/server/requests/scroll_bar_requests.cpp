// The requests on a window's vertical scroll bar and on scrolling its contents: SetScrollInfo,
// GetScrollInfo and ScrollWindowEx.
#include "handlers.h"

#include "../core/geometry.h"
#include "../window_manager/services/scroll_bar_rules.h"
#include "../window_manager/services/window_scroll_bar.h"
#include "../window_manager/services/window_scrolling.h"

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
    if (!request.set) {
        // A window that was never given a bar (by WS_VSCROLL or a change) has none to read.
        if (!window->vertical_scroll) {
            return Reply{{}, false, ERROR_NO_SCROLLBARS};
        }
        return Reply{window->vertical_scroll->info, window->vertical_scroll->visible, 0};
    }
    ScrollBarState bar =
        apply_scroll_info(window->vertical_scroll.value_or(ScrollBarState{}), request.info);
    store_scroll_bar(*window, bar);
    return Reply{bar.info, bar.visible, 0};
}

Outcome<protocol::ScrollWindowRequest> handle(Device& device, Client&,
                                              const protocol::ScrollWindowRequest& request) {
    using Reply = protocol::ScrollWindowRequest::Reply;
    if (device.windows.inspect(request.window) == nullptr) {
        return Reply{0, {}, ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    scroll_window(device, request, [reply](ScrolledArea area) {
        *reply = Reply{area.region, area.uncovered, 0};
    });
    return answer_when<Reply>([reply] { return *reply; });
}

} // namespace device::server
