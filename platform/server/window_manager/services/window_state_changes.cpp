/*
 * Changes a window's focus, enabled state or place and then announces it. Each setter writes the
 * new state first and sends afterwards, so a procedure that looks at the device while answering
 * sees the change already made. A call that changes nothing sends no message but still calls
 * `done`.
 */
#include "window_state_changes.h"

#include "../../core/geometry.h"
#include "../../core/message_words.h"

#include "../../../include/device_constants.h"

namespace device::server {

// Climbs the parent links until a window has none. A parent that can no longer be found ends the
// climb with 0.
WindowHandle top_level_of(const Device& device, WindowHandle window) {
    const Window* found = device.windows.inspect(window);
    while (found != nullptr && found->parent != 0) {
        found = device.windows.find(found->parent);
    }
    return found != nullptr ? found->handle : 0;
}

void set_focus(Device& device, WindowHandle target, std::function<void()> done) {
    WindowHandle previous = device.windows.focus;
    if (target == previous) {
        done();
        return;
    }
    device.windows.focus = target;
    std::vector<SentMessage> sends;
    // The window that had the focus may be gone, and then only the new one is told. Each message
    // carries the other window's handle in wParam, with 0 for none.
    if (previous != 0 && device.windows.inspect(previous) != nullptr) {
        sends.push_back({previous, WM_KILLFOCUS, target, 0});
    }
    if (target != 0) {
        sends.push_back({target, WM_SETFOCUS, previous, 0});
    }
    send_in_order(device, std::move(sends), std::move(done));
}

void set_enabled(Device& device, WindowHandle handle, bool enable, std::function<void()> done) {
    Window* window = device.windows.find(handle);
    if (window == nullptr || window->enabled() == enable) {
        done();
        return;
    }
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
    }
    // Captures by value because it may run after set_enabled has returned, once the focus messages
    // are answered.
    auto announce = [&device, handle, enable, done] {
        send_in_order(device, {{handle, WM_ENABLE, enable ? 1u : 0u, 0}}, done);
    };
    // A window disabled while it has the focus itself loses it; a child of it keeps it (a
    // modal dialog's owner keeps its focus until the dialog takes the focus).
    if (!enable && device.windows.focus == handle) {
        // With a target of 0 this sends only WM_KILLFOCUS, which the window therefore gets before
        // WM_ENABLE.
        set_focus(device, 0, announce);
    } else {
        announce();
    }
}

void move_window(Device& device, WindowHandle handle, Rect place, bool move, bool resize,
                 std::function<void()> done) {
    Window* window = device.windows.find(handle);
    if (window == nullptr) {
        done();
        return;
    }
    Rect old = window->rect;
    // Whatever `move` or `resize` leaves out comes from the old place: a window at 10, 20 of 100
    // by 50, given a place of 50 by 30 with only `resize`, stays at 10, 20 and gets only WM_SIZE.
    std::int32_t width = width_of(resize ? place : old);
    std::int32_t height = height_of(resize ? place : old);
    std::int32_t left = move ? place.left : old.left;
    std::int32_t top = move ? place.top : old.top;
    window->rect = rect_at(left, top, width, height);
    std::vector<SentMessage> sends;
    if (left != old.left || top != old.top) {
        sends.push_back(
            {handle, WM_MOVE, 0,
             pack_words(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top))});
    }
    if (width != width_of(old) || height != height_of(old)) {
        sends.push_back(
            {handle, WM_SIZE, 0,
             pack_words(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))});
    }
    send_in_order(device, std::move(sends), std::move(done));
}

} // namespace device::server
