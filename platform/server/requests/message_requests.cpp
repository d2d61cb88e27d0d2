// Requests that send, post and take messages, and call window procedures wherever they live.
#include "handlers.h"

#include "../window_manager/controls/controls.h"
#include "tool_time_limit.h"

namespace device::server {

namespace {

// Runs window procedures and moves queued messages for programs and the device tool. Where a
// result may come later, a shared optional is filled by a callback, and the check given to
// answer_when returns it once it is set. Sends and direct procedure calls meet in run_for, which
// may instead hand the procedure back for the caller to run itself. Posting and taking both go
// through device.queues under a process id, and taking turns to the timers only when the queue has
// no match.
protocol::ProcedureOutcome outcome_of(const std::optional<protocol::ProcedureResult>& result) {
    protocol::ProcedureOutcome outcome;
    if (!result) {
        outcome.error = ERROR_INVALID_WINDOW_HANDLE; // the procedure's thread has gone
        return outcome;
    }
    outcome.result = result->result;
    outcome.data = result->data;
    return outcome;
}

// Gives one of two kinds of answer: run_locally set, when run_procedure hands back something for
// the caller to run, or the outcome that the callback stores once the procedure has finished.
Outcome<protocol::SendMessageRequest> run_for(Device& device, Client& client, ProcedureId procedure,
                                              std::uint64_t window, std::uint32_t message,
                                              std::uint64_t wparam, std::int64_t lparam,
                                              const protocol::MessageData& data) {
    using Reply = protocol::ProcedureOutcome;
    // Held on the heap because the callback and the check both outlive this function. The outer
    // optional stays empty until the callback has run, which keeps "no answer yet" apart from an
    // outcome that carries an error.
    auto reply = std::make_shared<std::optional<Reply>>();
    auto local = device.run_procedure(
        client.pid, procedure, window, message, wparam, lparam, data,
        [reply](std::optional<protocol::ProcedureResult> result) { *reply = outcome_of(result); });
    if (local) {
        Reply outcome;
        outcome.run_locally = *local;
        return outcome;
    }
    // There is no time limit here. A callback without a result still ends the wait, because
    // outcome_of turns it into an error outcome.
    return answer_when<Reply>([reply] { return *reply; });
}

// The 32-bit count wraps to 0 after about 49.7 days, so two of these times are best compared by
// unsigned subtraction. A start 1.5 seconds ago gives 1500.
std::uint32_t milliseconds_since(TimePoint start) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count());
}

} // namespace

Outcome<protocol::SendMessageRequest> handle(Device& device, Client& client,
                                             const protocol::SendMessageRequest& request) {
    const Window* window = device.windows.inspect(request.window);
    if (window == nullptr) {
        protocol::ProcedureOutcome outcome;
        outcome.error = ERROR_INVALID_WINDOW_HANDLE;
        return outcome;
    }
    return run_for(device, client, window->procedure(), request.window, request.message,
                   request.wparam, request.lparam, request.data);
}

// Sorts the procedure value three ways: a plain address goes straight back in run_locally, a token
// that resolves is run through run_for, and a token that does not resolve is an error. The window
// is not looked up here, unlike in a send.
Outcome<protocol::CallProcedureRequest> handle(Device& device, Client& client,
                                               const protocol::CallProcedureRequest& request) {
    if (!protocol::is_procedure_token(request.procedure)) {
        // A plain address is one of the caller's own procedures.
        protocol::ProcedureOutcome outcome;
        outcome.run_locally = request.procedure;
        return outcome;
    }
    auto procedure =
        device.procedure_from_value(client.pid, static_cast<std::int64_t>(request.procedure));
    if (!procedure) {
        protocol::ProcedureOutcome outcome;
        outcome.error = ERROR_INVALID_WINDOW_HANDLE;
        return outcome;
    }
    return run_for(device, client, *procedure, request.window, request.message, request.wparam,
                   request.lparam, request.data);
}

// A run that ends without a result gives a default Reply, not an error code as outcome_of does.
Outcome<protocol::DefaultProcedureRequest>
handle(Device& device, Client&, const protocol::DefaultProcedureRequest& request) {
    using Reply = protocol::DefaultProcedureRequest::Reply;
    auto reply = std::make_shared<std::optional<Reply>>();
    run_default_procedure(device, request.window, request.message, request.wparam, request.lparam,
                          request.data, [reply](std::optional<protocol::ProcedureResult> result) {
                              *reply = result ? Reply{result->result, result->data} : Reply{};
                          });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::PostMessageRequest> handle(Device& device, Client& client,
                                             const protocol::PostMessageRequest& request) {
    // Window 0 leaves the message with the caller's own process; any other window sends it to the
    // process that owns that window.
    pid_t target = client.pid;
    if (request.window != 0) {
        const Window* window = device.windows.inspect(request.window);
        if (window == nullptr) {
            return protocol::PostMessageRequest::Reply{ERROR_INVALID_WINDOW_HANDLE};
        }
        target = window->owner_pid;
    }
    // Process id 0 stands for no program, whether it came from the window's owner or from the
    // caller, so there is no queue to post to.
    if (target == 0) {
        return protocol::PostMessageRequest::Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    // Time and stylus position are fixed when the message is posted. One that is taken two seconds
    // later still tells when it was posted and where the stylus was then.
    protocol::MessageRecord record{request.window,
                                   request.message,
                                   request.wparam,
                                   request.lparam,
                                   milliseconds_since(device.started()),
                                   device.input.stylus().x,
                                   device.input.stylus().y};
    device.queues.post(target, record);
    return protocol::PostMessageRequest::Reply{0};
}

// Each look goes in a fixed order: sent calls, queued messages, due timers, then either "nothing"
// for a caller that does not wait or another round of waiting. The check keeps only values and the
// client's id, since it can run long after this function has returned.
Outcome<protocol::GetMessageRequest> handle(Device& device, Client& client,
                                            const protocol::GetMessageRequest& request) {
    using Reply = protocol::GetMessageRequest::Reply;
    pid_t pid = client.pid;
    ClientId id = client.id;
    MessageFilter filter{request.window, request.filter_min, request.filter_max};
    bool remove = request.remove;
    bool wait = request.wait;
    // Sent messages are run first: the answer waits until none is queued for this thread.
    auto check = [&device, pid, id, filter, remove, wait]() -> std::optional<Reply> {
        // Looked up afresh by id on each look, as the client may have gone meanwhile. Queued calls
        // hold back even a request that does not wait, so a peek can be deferred too.
        Client* self = device.client(id);
        if (self != nullptr && !self->incoming_calls.empty()) {
            return std::nullopt;
        }
        if (auto message = device.queues.take(pid, filter, remove)) {
            // Marked even when the message stays in the queue. WaitRequest depends on this mark
            // when its caller has not asked for input that was already seen.
            device.queues.mark_seen(pid);
            return Reply{true, *message};
        }
        // A due timer is told when the queue holds nothing else.
        if (auto timer = device.timers.take_due(pid, filter, remove, Clock::now())) {
            // A timer's message is stamped when it is taken, not when the timer fell due: one due
            // at 300 ms and taken at 450 ms carries 450.
            timer->time = milliseconds_since(device.started());
            timer->x = device.input.stylus().x;
            timer->y = device.input.stylus().y;
            return Reply{true, *timer};
        }
        if (!wait) {
            device.queues.mark_seen(pid);
            return Reply{false, {}};
        }
        return std::nullopt;
    };
    // The wait ends at the first timer's due time at the latest, when the check finds it due.
    // A timer killed meanwhile by another thread leaves nothing to tell: the wait then gives
    // WM_NULL, which a message loop dispatches to no one.
    std::optional<Timeout<Reply>> timer_due;
    // Only a waiting request needs the deadline. With timers due at 300 ms and 500 ms, the wait
    // ends by 300 ms and the same check runs once more to fetch the timer's message.
    if (wait) {
        if (auto due = device.timers.next_due(pid, filter)) {
            timer_due = Timeout<Reply>{*due, [check] { return check().value_or(Reply{true, {}}); }};
        }
    }
    // What decides the answer, the calls, queue and timers, belongs to the caller, so changes in
    // its own process are enough to look again.
    return answer_when<Reply>(check, std::move(timer_due), WaitScope::OwnProcess);
}

Outcome<protocol::PostQuitRequest> handle(Device& device, Client& client,
                                          const protocol::PostQuitRequest& request) {
    device.queues.post_quit(client.pid, request.exit_code);
    return protocol::PostQuitRequest::Reply{};
}

// Errors come back as text for the tool, and there is no run_locally answer: the procedure's
// result arrives through the callback or the time limit ends the wait.
Outcome<protocol::ToolSendRequest> handle(Device& device, Client&,
                                          const protocol::ToolSendRequest& request) {
    using Reply = protocol::ToolSendRequest::Reply;
    if (device.windows.inspect(request.window) == nullptr) {
        return Reply{0, "no such window"};
    }
    // Shared ownership matters after a timeout: the callback may still run then, and needs a place
    // to write although nobody reads it.
    auto reply = std::make_shared<std::optional<Reply>>();
    device.send_message(request.window, request.message, request.wparam, request.lparam, {},
                        [reply](std::optional<protocol::ProcedureResult> result) {
                            *reply = result ? Reply{result->result, ""}
                                            : Reply{0, "the window's procedure did not answer"};
                        });
    // A program that has stopped answering is not waited for without end; the tool hears which
    // one it was. Its call stays queued, and its late answer goes nowhere.
    return answer_when<Reply>(
        [reply] { return *reply; },
        tool_timeout<Reply>(device, owner_of(device, request.window), [](std::string error) {
            return Reply{0, std::move(error)};
        }));
}

} // namespace device::server
