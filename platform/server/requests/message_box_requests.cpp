// Requests on message boxes: a program opens one, the device tool answers it.
#include "handlers.h"

#include "../window_manager/controls/message_boxes.h"

namespace device::server {

// Opening a box defers the program's answer until take_message_box_answer has one for that box;
// the tool's request answers at once and supplies it through answer_message_box. The wait is given
// no timeout, so the program stays in the call as long as nobody answers.
Outcome<protocol::MessageBoxRequest> handle(Device& device, Client& client,
                                            const protocol::MessageBoxRequest& request) {
    using Reply = protocol::MessageBoxRequest::Reply;
    WindowHandle box = open_message_box(device, client.pid, request.owner, request.text,
                                        request.caption, request.style);
    // The box handle is captured by value because the check can run after this handler has
    // returned.
    return answer_when<Reply>([&device, box]() -> std::optional<Reply> {
        auto answer = take_message_box_answer(device, box);
        if (!answer) {
            return std::nullopt;
        }
        return Reply{*answer};
    });
}

Outcome<protocol::AnswerRequest> handle(Device& device, Client&,
                                        const protocol::AnswerRequest& request) {
    auto answered = answer_message_box(device, request.answer);
    // An empty string means that the answer was accepted.
    return protocol::AnswerRequest::Reply{answered ? "" : answered.failure().message};
}

} // namespace device::server
