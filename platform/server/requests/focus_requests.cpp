// Requests on the focus, the foreground window and the stylus capture.
#include "handlers.h"

#include "../window_manager/services/activation.h"
#include "../window_manager/services/window_state_changes.h"

namespace device::server {

namespace {

// SetFocus on a window of a top-level window that is not active activates that one first: when
// it is hidden (a dialog in WM_INITDIALOG) or the caller holds the foreground, so that a program
// behind another moves no activation away from the one in front.
bool activates_first(const Device& device, const Client& client, WindowHandle target) {
    WindowHandle top = top_level_of(device, target);
    const Window* window = device.windows.inspect(top);
    if (window == nullptr || top == device.windows.foreground || window->owner_pid != client.pid) {
        return false;
    }
    const Window* front = device.windows.inspect(device.windows.foreground);
    return !window->visible() || front == nullptr || front->owner_pid == client.pid;
}

} // namespace

Outcome<protocol::SetFocusRequest> handle(Device& device, Client& client,
                                          const protocol::SetFocusRequest& request) {
    using Reply = protocol::SetFocusRequest::Reply;
    if (request.window != 0 && device.windows.inspect(request.window) == nullptr) {
        return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    auto focus = [&device, reply, window = request.window,
                  answer = Reply{device.windows.focus, 0}] {
        set_focus(device, window, [reply, answer] { *reply = answer; });
    };
    if (activates_first(device, client, request.window)) {
        set_foreground(device, request.window, focus, FocusOnActivation::Leave);
    } else {
        focus();
    }
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::SetForegroundRequest> handle(Device& device, Client&,
                                               const protocol::SetForegroundRequest& request) {
    using Reply = protocol::SetForegroundRequest::Reply;
    if (device.windows.inspect(request.window) == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    set_foreground(device, request.window, [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::SetCaptureRequest> handle(Device& device, Client& client,
                                            const protocol::SetCaptureRequest& request) {
    WindowHandle previous = device.windows.capture;
    // ReleaseCapture lets go of the caller's own capture only: another program's stays.
    const Window* holder = device.windows.inspect(previous);
    if (request.window == 0 && holder != nullptr && holder->owner_pid != client.pid) {
        return protocol::SetCaptureRequest::Reply{0};
    }
    device.windows.capture = device.windows.inspect(request.window) != nullptr ? request.window : 0;
    return protocol::SetCaptureRequest::Reply{previous};
}

} // namespace device::server
