/*
 * Routes each stylus action to a window and tells when its effects are over. apply_stylus picks
 * the target, logs the action and passes it to a scroll bar, through activation, or straight to
 * the owner's message queue. Each path returns a StylusDelivery, which stylus_input_settled can
 * then be asked about repeatedly until it answers true. The target chosen at the press is kept in
 * device.input, so moves and the lift follow it wherever the stylus goes, unless a window has the
 * capture.
 */
#include "stylus_input.h"

#include "input_replies.h"

#include "controls/controls.h"
#include "controls/menu_popups.h"
#include "controls/message_boxes.h"
#include "services/activation.h"
#include "services/window_scroll_bar.h"

#include "../core/message_words.h"

#include "../../include/device_constants.h"

namespace device::server {

namespace {

// Client coordinates packed as the device packs them: each in 16 bits, x low, y high.
std::int64_t pack_point(std::int32_t x, std::int32_t y) {
    return pack_words(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

// A missing window or one of the platform's own yields an empty delivery; only a program's window
// gets a message in its queue.
StylusDelivery deliver(Device& device, WindowHandle target, std::uint32_t message, std::int32_t x,
                       std::int32_t y) {
    const Window* window = device.windows.inspect(target);
    if (window == nullptr) {
        return {};
    }
    if (window->owner_pid == 0) {
        // A window of the platform's own, such as a message box: the server acts on it.
        if (message == WM_LBUTTONUP) {
            press_message_box_button(device, target);
        }
        return {};
    }
    Rect screen = device.windows.screen_rect(*window);
    protocol::MessageRecord record;
    record.window = target;
    record.message = message;
    // Tells whether the stylus is still down once the message has happened, so a lift carries 0.
    record.wparam = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    // The message has client coordinates while the record's x and y stay in screen pixels: a tap
    // at 25, 50 on a window at 20, 40 packs 5 and 10.
    record.lparam = pack_point(x - screen.left, y - screen.top);
    // Milliseconds since the device started, cut to 32 bits, so the count wraps after about 49.7
    // days.
    record.time = static_cast<std::uint32_t>(
        std::chrono::duration_cast<Milliseconds>(Clock::now() - device.started()).count());
    record.x = x;
    record.y = y;
    // The pid and the sequence number let stylus_input_settled find out later whether this very
    // message has been taken.
    return {window->owner_pid, device.queues.post(window->owner_pid, record), nullptr, nullptr};
}

// The stylus on a window's scroll bar is the bar's, from its press to its lift.
StylusDelivery deliver_to_scroll_bar(Device& device, WindowHandle window,
                                     protocol::StylusAction action, std::int32_t y) {
    StylusDelivery delivery;
    // The flag is shared because the window may answer after this function has returned; the
    // callback then still has a valid place to write to.
    delivery.scroll_bar_done = std::make_shared<bool>(false);
    apply_stylus_to_scroll_bar(device, window, action, y,
                               [finished = delivery.scroll_bar_done] { *finished = true; });
    return delivery;
}

// A press on a window of a top-level window that is not active activates that one first.
StylusDelivery deliver_press(Device& device, WindowHandle target, std::int32_t x, std::int32_t y) {
    StylusDelivery delivery;
    const Window* window = device.windows.inspect(target);
    delivery.pid = window != nullptr ? window->owner_pid : 0;
    // The optional stays empty until activation has finished, which sets it apart from a press
    // that was dropped: that one holds an empty delivery.
    delivery.after_activation = std::make_shared<std::optional<StylusDelivery>>();
    activate_by_tap(
        device, target, [&device, target, x, y, after = delivery.after_activation](bool goes_on) {
            *after = goes_on ? deliver(device, target, WM_LBUTTONDOWN, x, y) : StylusDelivery{};
        });
    return delivery;
}

} // namespace

StylusDelivery apply_stylus(Device& device, protocol::StylusAction action, std::int32_t x,
                            std::int32_t y) {
    WindowHandle target = 0;
    bool on_scroll_bar = false;
    std::uint32_t message = 0;
    const char* name = "";
    switch (action) {
        case protocol::StylusAction::Down:
            device.input.stylus_down(x, y, Clock::now());
            target = device.windows.capture != 0
                         ? device.windows.capture
                         : device.windows.hit_test(x, y, [&device](const Window& window) {
                               return is_group_box(device, window);
                           });
            // A tap beside an open popup only closes it: neither the down nor the up goes on.
            if (close_menu_popup_for_tap(device, target)) {
                target = 0;
            } else if (WindowHandle bar = device.windows.capture == 0
                                              ? scroll_bar_under(device, target, x, y)
                                              : 0) {
                target = bar;
                on_scroll_bar = true;
            }
            // Remembered even when it is 0, so that the moves and the lift after a tap that closed
            // a popup reach no window, unless one takes the capture.
            device.input.target_window = target;
            message = WM_LBUTTONDOWN;
            name = "down";
            break;
        case protocol::StylusAction::Move:
            // A move without a press before it is dropped, with nothing logged or sent.
            if (!device.input.stylus().down) {
                return {};
            }
            device.input.stylus_move(x, y);
            target =
                device.windows.capture != 0 ? device.windows.capture : device.input.target_window;
            message = WM_MOUSEMOVE;
            name = "move";
            break;
        case protocol::StylusAction::Up:
            if (!device.input.stylus().down) {
                return {};
            }
            device.input.stylus_up(x, y);
            target =
                device.windows.capture != 0 ? device.windows.capture : device.input.target_window;
            // Cleared only after the target has been read, so that the lift still reaches the
            // pressed window.
            device.input.target_window = 0;
            message = WM_LBUTTONUP;
            name = "up";
            break;
    }
    Json fields;
    fields["action"] = name;
    fields["x"] = x;
    fields["y"] = y;
    fields["hwnd"] = target;
    device.log.record("stylus", std::move(fields));
    // A press goes to a bar only when it was found under the stylus just now. A move or a lift
    // goes there while that bar's press is going on, whether or not the stylus is still over it,
    // unless a window has the capture.
    if (on_scroll_bar || (action != protocol::StylusAction::Down && device.windows.capture == 0 &&
                          scroll_bar_pressed(device, target))) {
        return deliver_to_scroll_bar(device, target, action, y);
    }
    // A press sent to a capturing window skips this and activates nothing.
    if (action == protocol::StylusAction::Down && device.windows.capture == 0) {
        return deliver_press(device, target, x, y);
    }
    return deliver(device, target, message, x, y);
}

bool stylus_input_settled(Device& device, const StylusDelivery& delivery) {
    // The delivery's form decides the test: a scroll bar action waits for its flag, a press for
    // its activation and then for the delivery inside it, and the rest for the receiving program.
    if (delivery.scroll_bar_done) {
        return *delivery.scroll_bar_done;
    }
    if (delivery.after_activation) {
        return delivery.after_activation->has_value() &&
               stylus_input_settled(device, **delivery.after_activation);
    }
    Client* receiver = device.client_of(delivery.pid);
    // A program that is gone can do nothing more with the input, so there is nothing to wait for.
    if (receiver == nullptr) {
        return true;
    }
    // A receiver that is running, or has calls from others still to handle, may yet act on the
    // input.
    if (!receiver->is_waiting() || !receiver->incoming_calls.empty()) {
        return false;
    }
    // A message still in the queue counts as settled only if the program is blocked in a request
    // that takes no messages; otherwise it is about to fetch it.
    if (device.queues.holds(delivery.pid, delivery.sequence)) {
        return blocked_without_messages(device, delivery.pid);
    }
    // Taken: dealt with once a procedure it runs in another process has run there too.
    return !waits_on_procedure_elsewhere(device, delivery.pid);
}

bool blocked_without_messages(Device& device, pid_t pid) {
    Client* client = device.client_of(pid);
    if (client == nullptr || !client->is_waiting() || !client->incoming_calls.empty()) {
        return false;
    }
    // The top of the stack is read as a PendingWait, which is why is_waiting must be checked
    // first: std::get throws if it holds anything else.
    auto waiting_in = std::get<PendingWait>(client->stack.back()).request;
    // These three requests are the ones treated as able to take messages, so a program waiting in
    // one of them does not count as blocked.
    return waiting_in != protocol::RequestId::GetMessage &&
           waiting_in != protocol::RequestId::Wait && waiting_in != protocol::RequestId::DialogBox;
}

} // namespace device::server
