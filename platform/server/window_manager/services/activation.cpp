/*
 * Moves activation from one top-level window to another and tells both of it. The public entry
 * points go through activate whenever something changes: it first updates the window tree
 * (remembered focus, foreground, z-order, stylus capture) and then sends the messages, so their
 * handlers already see the new state. Unless the caller asked to leave it, the focus moves last,
 * once the messages have been answered and if the foreground is still the one that was set.
 */
#include "activation.h"

#include "window_state_changes.h"

#include "../../core/control_windows.h"
#include "../../core/message_words.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

namespace device::server {

namespace {

// A remembered focus may since have been destroyed, hidden, disabled or moved to another window,
// so it is tested again before it is used.
bool can_take_focus(const Device& device, WindowHandle window, WindowHandle top) {
    const Window* found = device.windows.inspect(window);
    return found != nullptr && !found->destroying && found->visible() && found->enabled() &&
           device.windows.is_within(window, top);
}

pid_t owner_pid_of(const Device& device, WindowHandle window) {
    const Window* found = device.windows.inspect(window);
    return found != nullptr ? found->owner_pid : 0;
}

// Where the focus goes when `top` has just become active: nowhere new when it is already inside
// it; otherwise the window itself, as DefWindowProcW's WM_ACTIVATE gives it, or for a dialog the
// control that had it when the dialog was last deactivated.
WindowHandle focus_on_activation(const Device& device, WindowHandle top) {
    const Window* window = device.windows.inspect(top);
    // 0 here means that the focus needs no change, not that it is to be cleared.
    if (window == nullptr || device.windows.is_within(device.windows.focus, top)) {
        return 0;
    }
    const ControlDescriptor* control = builtin_control_of(device, *window);
    if (control != nullptr && control->restores_focus &&
        can_take_focus(device, window->remembered_focus, top)) {
        return window->remembered_focus;
    }
    return top;
}

} // namespace

bool can_be_active(const Device& device, const Window& window) {
    // The shell's pid is compared only when it is not 0; otherwise every window whose owner_pid is
    // 0 would count as the shell's.
    if (window.parent != 0 || window.destroying || !window.visible() || !window.enabled() ||
        window.handle == device.taskbar_window() ||
        (device.shell_pid() != 0 && window.owner_pid == device.shell_pid())) {
        return false;
    }
    const ControlDescriptor* control = builtin_control_of(device, window);
    // A window that is no built-in control is an ordinary program window and can be active.
    return control == nullptr || !control->goes_with_owner;
}

namespace {

// Activation as set_foreground describes it; `state` is WM_ACTIVATE's to the window activated.
void activate(Device& device, WindowHandle window, std::function<void()> done,
              FocusOnActivation focus_rule, std::uint32_t state) {
    WindowHandle target = top_level_of(device, window);
    WindowHandle previous = device.windows.foreground;
    // Nothing is sent when the window has no top-level window or its top-level window is already
    // active. A `window` of 0 goes on while some window is active, and only deactivates that one.
    if ((window != 0 && target == 0) || target == previous) {
        done();
        return;
    }
    Window* left = device.windows.find(previous);
    // This has to happen before the focus moves. When the focus lies outside the window being
    // left, its earlier memory is kept.
    if (left != nullptr && device.windows.is_within(device.windows.focus, previous)) {
        left->remembered_focus = device.windows.focus;
    }
    device.windows.foreground = target;
    if (target != 0) {
        device.windows.bring_to_top(target);
    }
    std::vector<SentMessage> sends;
    // Another program's window coming to the front takes the stylus capture from the one that
    // held it, which hears of it (lParam: the window that has the capture now, none).
    if (const Window* holder = device.windows.inspect(device.windows.capture);
        holder != nullptr && target != 0 && holder->owner_pid != owner_pid_of(device, target)) {
        sends.push_back({holder->handle, WM_CAPTURECHANGED, 0, 0});
        device.windows.capture = 0;
    }
    // The window that loses activation hears first, then the one that gains it. Either pair is
    // dropped when that side does not exist.
    if (left != nullptr) {
        sends.push_back({previous, WM_NCACTIVATE, 0, static_cast<std::int64_t>(target)});
        sends.push_back({previous, WM_ACTIVATE, WA_INACTIVE, static_cast<std::int64_t>(target)});
    }
    if (target != 0) {
        sends.push_back({target, WM_NCACTIVATE, 1, static_cast<std::int64_t>(previous)});
        sends.push_back({target, WM_ACTIVATE, state, static_cast<std::int64_t>(previous)});
    }
    // The caller sets the focus itself, so `done` follows the messages directly.
    if (focus_rule == FocusOnActivation::Leave) {
        send_in_order(device, std::move(sends), std::move(done));
        return;
    }
    send_in_order(device, std::move(sends), [&device, target, previous, done] {
        // Another activation may have come first while these messages were on their way.
        WindowHandle focus = device.windows.foreground == target && target != 0
                                 ? focus_on_activation(device, target)
                                 : 0;
        if (focus != 0) {
            set_focus(device, focus, done);
            return;
        }
        // No window is active any more: the focus left in the one that was goes too.
        if (target == 0 && device.windows.foreground == 0 && device.windows.focus != 0 &&
            device.windows.is_within(device.windows.focus, previous)) {
            set_focus(device, 0, done);
            return;
        }
        done();
    });
}

} // namespace

void set_foreground(Device& device, WindowHandle window, std::function<void()> done,
                    FocusOnActivation focus_rule) {
    activate(device, window, std::move(done), focus_rule, WA_ACTIVE);
}

void activate_by_tap(Device& device, WindowHandle window, std::function<void(bool)> done) {
    WindowHandle top = top_level_of(device, window);
    const Window* tapped = device.windows.inspect(window);
    const Window* top_window = device.windows.inspect(top);
    // The press goes on without a question when nothing would change: the window is already in
    // front, cannot be active, or has an owner_pid of 0.
    if (tapped == nullptr || tapped->owner_pid == 0 || top_window == nullptr ||
        top == device.windows.foreground || !can_be_active(device, *top_window)) {
        done(true);
        return;
    }
    // The press is reported as HTCLIENT wherever it landed, as no hit test is made here.
    std::int64_t where = pack_words(HTCLIENT, WM_LBUTTONDOWN);
    device.send_message(window, WM_MOUSEACTIVATE, top, where, {},
                        [&device, top, done](std::optional<protocol::ProcedureResult> result) {
                            // A window that gives no answer is treated as if it had said
                            // MA_ACTIVATE: it is activated and gets the press.
                            std::int64_t answer = result ? result->result : MA_ACTIVATE;
                            bool eaten =
                                answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
                            // Activating and eating the press are separate choices.
                            // MA_ACTIVATEANDEAT activates and then gives done(false);
                            // MA_NOACTIVATE skips activation and gives done(true). The top-level
                            // window is looked up again because the procedure may have destroyed
                            // it.
                            if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT ||
                                device.windows.inspect(top) == nullptr) {
                                done(!eaten);
                                return;
                            }
                            activate(
                                device, top, [done, eaten] { done(!eaten); },
                                FocusOnActivation::Restore, WA_CLICKACTIVE);
                        });
}

// Call this while `leaving` is still in the window tree, since its owner is read from there. If it
// is not the active window, activation stays as it is.
void activate_next(Device& device, WindowHandle leaving, std::function<void()> done) {
    if (leaving == 0 || device.windows.foreground != leaving) {
        done();
        return;
    }
    // Windows whose root owner is `leaving` are passed over too, so activation does not land on a
    // part of the group that is going.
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
        // top_level() lists the windows from back to front, so the search runs from its end.
        auto order = device.windows.top_level();
        for (auto position = order.rbegin(); position != order.rend() && next == 0; ++position) {
            next = eligible(*position) ? *position : 0;
        }
    }
    // `next` is still 0 when no window qualifies, which deactivates `leaving` and puts nothing in
    // its place.
    set_foreground(device, next, std::move(done));
}

} // namespace device::server
