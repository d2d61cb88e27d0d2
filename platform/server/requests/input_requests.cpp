// Requests on input: the stylus and hardware keys from the device tool, and the tap-and-hold
// gesture a program asks about.
#include "handlers.h"

#include "../../include/shell_constants.h"
#include "../window_manager/hardware_keys.h"
#include "../window_manager/input_replies.h"
#include "../window_manager/stylus_input.h"
#include "tool_time_limit.h"

#include "../core/device_idle.h"

#include <memory>

namespace device::server {

namespace {

// The log records each answer, so that a watcher sees when a program asked.
protocol::RecognizeGestureRequest::Reply gesture_answer(Device& device, pid_t caller,
                                                        std::uint32_t result) {
    device.input.recognised_press = 0;
    Json fields;
    fields["pid"] = caller;
    fields["result"] = result;
    device.log.record("gesture", std::move(fields));
    return {result};
}

// Whether the thread that reads the keys takes one now: no activation is under way (the window
// coming to the front would be the one to read it) and the foreground window's program waits for
// input with nothing before it in its queue.
bool keys_are_read(Device& device) {
    if (device.activations_under_way != 0) {
        return false;
    }
    pid_t reader = owner_of(device, device.windows.foreground);
    const ProcessRecord* process = reader != 0 ? device.processes.find(reader) : nullptr;
    return process == nullptr || process->ended || program_is_idle(device, reader);
}

} // namespace

Outcome<protocol::StylusRequest> handle(Device& device, Client&,
                                        const protocol::StylusRequest& request) {
    const auto& display = device.settings().display;
    if (request.x < 0 || request.y < 0 || request.x >= display.width ||
        request.y >= display.height) {
        return protocol::StylusRequest::Reply{"the point is off the screen"};
    }
    // The answer waits until the program that got the stylus has dealt with it, so that what
    // the tool looks at next shows its effect; a program that takes too long is not waited for,
    // and the tool hears which one it was.
    StylusDelivery delivery = apply_stylus(device, request.action, request.x, request.y);
    using Reply = protocol::StylusRequest::Reply;
    return answer_when<Reply>(
        [&device, delivery]() -> std::optional<Reply> {
            if (!stylus_input_settled(device, delivery)) {
                return std::nullopt;
            }
            return Reply{""};
        },
        tool_timeout<Reply>(device, delivery.pid,
                            [](std::string error) { return Reply{std::move(error)}; }));
}

Outcome<protocol::ToolKeyRequest> handle(Device& device, Client&,
                                         const protocol::ToolKeyRequest& request) {
    using Reply = protocol::ToolKeyRequest::Reply;
    struct KeyPress {
        bool pressed = false;
        pid_t receiver = 0;
        std::size_t depth_before = 0;
        std::optional<Reply> reply;
    };
    auto state = std::make_shared<KeyPress>();
    // The key joins the queue of the thread that reads the keys, and reaches that thread's focus
    // (or its foreground window when nothing has the focus) when the thread reads it.
    auto press = [&device, state, key = request.key, text = request.text] {
        state->pressed = true;
        WindowHandle receiver_window =
            device.windows.focus != 0 ? device.windows.focus : device.windows.foreground;
        state->receiver = owner_of(device, receiver_window);
        state->depth_before = modal_depth(device, state->receiver);
        press_key(device, key, text,
                  [state](std::string error) { state->reply = Reply{std::move(error)}; });
    };
    // Answered when the key's work is done, or when it opened a message box or a dialog that
    // stays until a person answers it.
    auto check = [&device, state, press]() -> std::optional<Reply> {
        if (!state->pressed) {
            if (!keys_are_read(device)) {
                return std::nullopt;
            }
            press();
        }
        if (!state->reply && state->receiver != 0 &&
            waits_in_modal_loop_since(device, state->receiver, state->depth_before)) {
            return Reply{""};
        }
        return state->reply;
    };
    WindowHandle reader_window =
        device.windows.focus != 0 ? device.windows.focus : device.windows.foreground;
    return answer_when<Reply>(
        check, tool_timeout<Reply>(device, owner_of(device, reader_window),
                                   [](std::string error) { return Reply{std::move(error)}; }));
}

Outcome<protocol::RecognizeGestureRequest> handle(Device& device, Client& client,
                                                  const protocol::RecognizeGestureRequest&) {
    using Reply = protocol::RecognizeGestureRequest::Reply;
    const Stylus& now = device.input.stylus();
    pid_t caller = client.pid;
    if (!now.down || now.moved_away) {
        return gesture_answer(device, caller, 0);
    }
    std::uint64_t press = now.press;
    auto still_holding = [&device, press] {
        const Stylus& stylus = device.input.stylus();
        return stylus.press == press && stylus.down && !stylus.moved_away;
    };
    // Lifted or moved away before the delay: a tap.
    auto lifted = [&device, caller, still_holding]() -> std::optional<Reply> {
        if (still_holding()) {
            return std::nullopt;
        }
        return gesture_answer(device, caller, 0);
    };
    auto held = [&device, caller, still_holding] {
        return gesture_answer(device, caller, still_holding() ? GN_CONTEXTMENU : 0);
    };
    device.input.recognised_press = press;
    auto delay = device.settings().long_hold_delay ? Input::long_hold_delay : Input::hold_delay;
    return answer_when<Reply>(lifted, Timeout<Reply>{now.down_time + delay, held});
}

} // namespace device::server
