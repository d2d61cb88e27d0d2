/*
 * Puts a window into the tree before logging it, so that the record carries the handle the tree
 * gave it and not whatever the caller's copy held.
 */
#include "platform_windows.h"

#include "../../common/text.h"

namespace device::server {

WindowHandle create_platform_window(Device& device, Window window) {
    const Window& created = device.windows.create(std::move(window));
    // A child window, or one that starts out invisible, gets no record here.
    if (created.parent == 0 && created.visible()) {
        log_window_shown(device, created);
    }
    return created.handle;
}

void log_window_shown(Device& device, const Window& window) {
    Json fields;
    fields["hwnd"] = window.handle;
    fields["class"] = to_utf8(window.class_name);
    fields["text"] = to_utf8(window.text);
    fields["pid"] = window.owner_pid;
    device.log.record("window-shown", std::move(fields));
}

void log_window_hidden(Device& device, const Window& window) {
    Json fields;
    fields["hwnd"] = window.handle;
    fields["class"] = to_utf8(window.class_name);
    fields["text"] = to_utf8(window.text);
    device.log.record("window-hidden", std::move(fields));
}

} // namespace device::server
