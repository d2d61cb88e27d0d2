// Requests on message boxes: a program opens one, the device tool answers it.
#include "handlers.h"
#include "tool_time_limit.h"

#include "../core/device_idle.h"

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
    using Reply = protocol::AnswerRequest::Reply;
    auto answered = answer_message_box(device, request.answer);
    if (!answered) {
        return Reply{answered.failure().message};
    }
    // Answered once the answer has been taken: the box is gone, the window it leaves to is
    // active again and the program of the window that owned it is ready for what comes next.
    WindowHandle box = *answered;
    const Window* frame = device.windows.inspect(box);
    pid_t program = frame != nullptr ? owner_of(device, frame->owner) : 0;
    return answer_when<Reply>(
        [&device, box, program]() -> std::optional<Reply> {
            const ProcessRecord* process = program != 0 ? device.processes.find(program) : nullptr;
            bool program_ready =
                process == nullptr || process->ended || program_is_ready(device, program);
            if (device.windows.inspect(box) != nullptr || !program_ready) {
                return std::nullopt;
            }
            return Reply{""};
        },
        tool_timeout<Reply>(device, program,
                            [](std::string error) { return Reply{std::move(error)}; }));
}

} // namespace device::server
