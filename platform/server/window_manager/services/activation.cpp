#include "activation.h"

#include "window_state_changes.h"

#include "../../core/control_windows.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

namespace device::server {

namespace {

bool can_take_focus(const Device& device, WindowHandle window, WindowHandle top) {
    const Window* found = device.windows.inspect(window);
    return found != nullptr && !found->destroying && found->visible() && found->enabled() &&
           device.windows.is_within(window, top);
}

// Where the focus goes when `top` has just become active: nowhere new when it is already inside
// it; otherwise where it was when `top` was last deactivated, or the window itself.
WindowHandle focus_on_activation(const Device& device, WindowHandle top) {
    const Window* window = device.windows.inspect(top);
    if (window == nullptr || device.windows.is_within(device.windows.focus, top)) {
        return 0;
    }
    if (can_take_focus(device, window->remembered_focus, top)) {
        return window->remembered_focus;
    }
    return top;
}

} // namespace

bool can_be_active(const Device& device, const Window& window) {
    if (window.parent != 0 || window.destroying || !window.visible() || !window.enabled() ||
        window.handle == device.taskbar_window() ||
        (device.shell_pid() != 0 && window.owner_pid == device.shell_pid())) {
        return false;
    }
    const ControlDescriptor* control = builtin_control_of(device, window);
    return control == nullptr || !control->goes_with_owner;
}

void set_foreground(Device& device, WindowHandle window, std::function<void()> done,
                    FocusOnActivation focus_rule) {
    WindowHandle target = top_level_of(device, window);
    WindowHandle previous = device.windows.foreground;
    if ((window != 0 && target == 0) || target == previous) {
        done();
        return;
    }
    ++device.activations_under_way;
    done = [&device, done = std::move(done)] {
        --device.activations_under_way;
        done();
    };
    Window* left = device.windows.find(previous);
    if (left != nullptr && device.windows.is_within(device.windows.focus, previous)) {
        left->remembered_focus = device.windows.focus;
    }
    device.windows.foreground = target;
    if (target != 0) {
        device.windows.bring_to_top(target);
    }
    std::vector<SentMessage> sends;
    if (left != nullptr) {
        sends.push_back({previous, WM_NCACTIVATE, 0, static_cast<std::int64_t>(target)});
        sends.push_back({previous, WM_ACTIVATE, WA_INACTIVE, static_cast<std::int64_t>(target)});
    }
    if (target != 0) {
        sends.push_back({target, WM_NCACTIVATE, 1, static_cast<std::int64_t>(previous)});
        sends.push_back({target, WM_ACTIVATE, WA_ACTIVE, static_cast<std::int64_t>(previous)});
    }
    if (focus_rule == FocusOnActivation::Leave) {
        send_in_order(device, std::move(sends), std::move(done));
        return;
    }
    send_in_order(device, std::move(sends), [&device, target, done] {
        // Another activation may have come first while these messages were on their way.
        WindowHandle focus = device.windows.foreground == target && target != 0
                                 ? focus_on_activation(device, target)
                                 : 0;
        if (focus == 0) {
            done();
            return;
        }
        set_focus(device, focus, done);
    });
}

void activate_next(Device& device, WindowHandle leaving, std::function<void()> done) {
    if (leaving == 0 || device.windows.foreground != leaving) {
        done();
        return;
    }
    auto eligible = [&device, leaving](WindowHandle candidate) {
        const Window* window = device.windows.inspect(candidate);
        return candidate != leaving && window != nullptr && can_be_active(device, *window) &&
               device.windows.root_owner_of(candidate) != leaving;
    };
    WindowHandle next = 0;
    if (const Window* window = device.windows.inspect(leaving);
        window != nullptr && eligible(window->owner)) {
        next = window->owner;
    } else {
        auto order = device.windows.top_level();
        for (auto position = order.rbegin(); position != order.rend() && next == 0; ++position) {
            next = eligible(*position) ? *position : 0;
        }
    }
    set_foreground(device, next, std::move(done));
}

} // namespace device::server
