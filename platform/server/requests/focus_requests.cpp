// Requests on the focus, the foreground window and the stylus capture.
#include "handlers.h"

#include "../window_manager/window_state_changes.h"

namespace device::server {

Outcome<protocol::SetFocusRequest> handle(Device& device, Client&,
                                          const protocol::SetFocusRequest& request) {
    using Reply = protocol::SetFocusRequest::Reply;
    if (request.window != 0 && device.windows.find(request.window) == nullptr) {
        return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    set_focus(device, request.window,
              [reply, answer = Reply{device.windows.focus, 0}] { *reply = answer; });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::SetForegroundRequest> handle(Device& device, Client&,
                                               const protocol::SetForegroundRequest& request) {
    using Reply = protocol::SetForegroundRequest::Reply;
    if (device.windows.find(request.window) == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    set_foreground(device, request.window, [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::SetCaptureRequest> handle(Device& device, Client&,
                                            const protocol::SetCaptureRequest& request) {
    WindowHandle previous = device.windows.capture;
    device.windows.capture = device.windows.find(request.window) != nullptr ? request.window : 0;
    return protocol::SetCaptureRequest::Reply{previous};
}

} // namespace device::server
