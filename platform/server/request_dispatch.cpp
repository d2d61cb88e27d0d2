/*
 * Takes a client's frames and either answers them, parks them or drops the client. A request goes
 * by its id to the handle overload for its type, whose outcome is a reply queued at once or a wait
 * pushed on the client's stack. A call result instead pops the active call from that same stack
 * and runs its completion. A frame that does not fit the client's state leads to a disconnect.
 */
#include "handlers.h"

namespace device::server {

namespace {

template <typename Request> void run(Device& device, Client& client, const Frame& frame) {
    constexpr auto id = protocol::RequestTraits<Request>::id;
    auto request = wire::decode<Request>(frame.body);
    // Three things end the connection: a body that does not decode, a request other than Hello
    // before the greeting, and a new request while an earlier one is still waiting.
    if (!request || (!client.greeted && id != protocol::RequestId::Hello) || client.is_waiting()) {
        device.disconnect(client);
        return;
    }
    auto outcome = handle(device, client, *request);
    using Reply = typename Request::Reply;
    if (auto* reply = std::get_if<Reply>(&outcome)) {
        client.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(id),
                           wire::encode(*reply));
    } else if (auto* deferred = std::get_if<Deferred<Reply>>(&outcome)) {
        PendingWait wait;
        wait.request = id;
        // Encoding inside the closure hides the reply's type, so waits for all kinds of requests
        // fit in one PendingWait.
        wait.poll = [ready = std::move(deferred->ready)]() -> std::optional<wire::Bytes> {
            auto reply = ready();
            if (!reply) {
                return std::nullopt;
            }
            return wire::encode(*reply);
        };
        // Without a timeout neither field is set, and only the poll can end the wait.
        if (deferred->timeout) {
            wait.deadline = deferred->timeout->deadline;
            wait.on_timeout = [on_timeout = std::move(deferred->timeout->reply)] {
                return wire::encode(on_timeout());
            };
        }
        client.stack.emplace_back(std::move(wait));
    } else {
        device.disconnect(client);
    }
}

} // namespace

void dispatch_request(Device& device, Client& client, const Frame& frame) {
    switch (static_cast<protocol::RequestId>(frame.header.message)) {
// Makes one case for each name in DEVICE_REQUESTS, so a name added there also needs its Request
// type and a handle overload, or this does not compile.
#define DEVICE_DISPATCH(name)                                                                      \
    case protocol::RequestId::name:                                                                \
        run<protocol::name##Request>(device, client, frame);                                       \
        return;
        DEVICE_REQUESTS(DEVICE_DISPATCH)
#undef DEVICE_DISPATCH
        default:
            device.disconnect(client);
    }
}

void complete_call(Device& device, Client& client, const Frame& frame) {
    auto result = wire::decode<protocol::ProcedureResult>(frame.body);
    // The newest entry on the stack must be a call, with a completion to match; a result that
    // arrives while a wait is on top is out of turn.
    if (!result || client.stack.empty() ||
        !std::holds_alternative<ActiveCall>(client.stack.back()) ||
        client.active_completions.empty()) {
        device.disconnect(client);
        return;
    }
    client.stack.pop_back();
    // Both entries are removed before the completion runs, because it may send the next message,
    // as send_from does, and push a new call for the same client.
    CallCompletion completion = std::move(client.active_completions.back());
    client.active_completions.pop_back();
    completion(std::move(*result));
}

} // namespace device::server
