// The shell library's gesture recogniser and the message box.
#include "handlers.h"

#include "message_boxes.h"

namespace device::server {

namespace {
constexpr std::uint32_t gesture_context_menu = 1000;
constexpr auto hold_delay = Milliseconds(400);
constexpr auto long_hold_delay = Milliseconds(800);
} // namespace

Outcome<protocol::RecognizeGestureRequest> handle(Device& device, Client&, const protocol::RecognizeGestureRequest&) {
    using Reply = protocol::RecognizeGestureRequest::Reply;
    const Stylus& now = device.input.stylus();
    if (!now.down || now.moved_away) {
        return Reply{0};
    }
    std::uint64_t press = now.press;
    auto still_holding = [&device, press] {
        const Stylus& stylus = device.input.stylus();
        return stylus.press == press && stylus.down && !stylus.moved_away;
    };
    Pending<Reply> pending;
    // Lifted or moved away before the delay: a tap.
    pending.poll = [still_holding]() -> std::optional<Reply> {
        if (still_holding()) {
            return std::nullopt;
        }
        return Reply{0};
    };
    pending.deadline = now.down_time + (device.settings().long_hold_delay ? long_hold_delay : hold_delay);
    pending.on_timeout = [still_holding] { return Reply{still_holding() ? gesture_context_menu : 0}; };
    return pending;
}

Outcome<protocol::MessageBoxRequest> handle(Device& device, Client& client, const protocol::MessageBoxRequest& request) {
    using Reply = protocol::MessageBoxRequest::Reply;
    if (!is_program(client)) {
        return Refusal{"only a device program shows message boxes"};
    }
    WindowHandle box = open_message_box(device, client.pid, request.owner, request.text, request.caption, request.style);
    Pending<Reply> pending;
    pending.poll = [&device, box]() -> std::optional<Reply> {
        auto answer = take_message_box_answer(device, box);
        if (!answer) {
            return std::nullopt;
        }
        return Reply{*answer};
    };
    return pending;
}

} // namespace device::server
