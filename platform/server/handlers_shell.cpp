// The shell library's gesture recogniser and the message box.
#include "handlers.h"
#include "message_boxes.h"

#include "../include/device_constants.h"
#include "../include/shell_constants.h"

namespace device::server {

namespace {
constexpr auto hold_delay = Milliseconds(400);
constexpr auto long_hold_delay = Milliseconds(800);

// The log records each answer, so that a watcher sees when a program asked.
protocol::RecognizeGestureRequest::Reply gesture_answer(Device& device, pid_t caller,
                                                        std::uint32_t result) {
    Json fields;
    fields["pid"] = caller;
    fields["result"] = result;
    device.log.record("gesture", std::move(fields));
    return {result};
}
} // namespace

// Tells a tap (0) from a press held in place (GN_CONTEXTMENU). A stylus that is up or has moved
// away is answered at once; otherwise the answer comes on lifting, on moving away or at the
// deadline, whichever is first.
Outcome<protocol::RecognizeGestureRequest> handle(Device& device, Client& client,
                                                  const protocol::RecognizeGestureRequest&) {
    using Reply = protocol::RecognizeGestureRequest::Reply;
    const Stylus& now = device.input.stylus();
    pid_t caller = client.pid;
    if (!now.down || now.moved_away) {
        return gesture_answer(device, caller, 0);
    }
    // The press number is copied because the stylus state goes on changing: if the stylus is
    // lifted and put down again between two polls, the number tells the new press from the one
    // asked about.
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
    // Checks once more at the deadline, as the stylus may have been lifted since the last poll.
    auto held = [&device, caller, still_holding] {
        return gesture_answer(device, caller, still_holding() ? GN_CONTEXTMENU : 0);
    };
    // The delay runs from when the stylus went down, not from the request: down at 1000 ms and
    // asked at 1150 ms, the ordinary delay ends at 1400 ms, 250 ms after asking.
    return answer_when<Reply>(
        lifted, Timeout<Reply>{now.down_time + (device.settings().long_hold_delay ? long_hold_delay
                                                                                  : hold_delay),
                               held});
}

Outcome<protocol::MessageBoxRequest> handle(Device& device, Client& client,
                                            const protocol::MessageBoxRequest& request) {
    using Reply = protocol::MessageBoxRequest::Reply;
    WindowHandle box = open_message_box(device, client.pid, request.owner, request.text,
                                        request.caption, request.style);
    // The box stays open after this handler returns; each poll tries to take its answer, and the
    // program is held until there is one.
    return answer_when<Reply>([&device, box]() -> std::optional<Reply> {
        auto answer = take_message_box_answer(device, box);
        if (!answer) {
            return std::nullopt;
        }
        return Reply{*answer};
    });
}

} // namespace device::server
