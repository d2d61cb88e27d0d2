#include "handlers.h"
#include "request_json.h"

#include "../core/client_ends.h"

#include <iostream>

namespace device::server {

namespace {

// Ends the connection of a peer that sent what no well-behaved peer sends, and says why in the
// server's log (run/server.log) and the trace.
void refuse(Device& device, Client& client, std::string_view request, std::string_view reason) {
    std::cerr << "device server: refused " << request << " from " << peer_name(client) << ": "
              << reason << std::endl;
    device.trace.refusal(client, request, reason);
    disconnect(device, client);
}

std::string_view role_refusal(protocol::SenderRole role) {
    return role == protocol::SenderRole::Program ? "only a device program sends it"
                                                 : "only the device tool sends it";
}

// An input the device did not take (an answer with no message box open, a tap off the screen):
// `input-refused` names it by its sequence number, so that a recording leaves it out. Input that
// was taken and whose program then failed to answer in time is not refused.
template <typename Request>
void log_if_refused(Device& device, std::uint64_t input, const Outcome<Request>& outcome) {
    std::string reason;
    if (const auto* refusal = std::get_if<Refusal>(&outcome)) {
        reason = refusal->reason;
    } else if (const auto* reply = std::get_if<typename Request::Reply>(&outcome)) {
        reason = reply->error;
    }
    if (!reason.empty()) {
        device.log.record("input-refused", Json{{"input_seq", input}, {"reason", reason}});
    }
}

template <typename Request> void run(Device& device, Client& client, const Frame& frame) {
    using Traits = protocol::RequestTraits<Request>;
    using Reply = typename Request::Reply;
    auto request = wire::decode<Request>(frame.body);
    if (!request) {
        refuse(device, client, Traits::label, "its body does not decode");
        return;
    }
    if (!client.greeted && Traits::id != protocol::RequestId::Hello) {
        refuse(device, client, Traits::label, "the peer has not said hello");
        return;
    }
    if (client.is_waiting()) {
        refuse(device, client, Traits::label, "the peer is already waiting in a request");
        return;
    }
    if (!protocol::may_send(Traits::role, client.role)) {
        refuse(device, client, Traits::label, role_refusal(Traits::role));
        return;
    }
    device.trace.request(client, *request);
    std::optional<std::uint64_t> input_sequence;
    if constexpr (Traits::person_input) {
        if (protocol::logged_as_input(*request)) {
            // Logged as it arrives, before it acts, so that its time is the person's and the
            // events it causes come after it.
            Json fields = Json::object();
            fields["request"] = Traits::label;
            fields.update(json_of(*request));
            device.log.record("input", std::move(fields));
            input_sequence = device.log.last_sequence();
        }
    }
    auto outcome = handle(device, client, *request);
    if constexpr (Traits::person_input) {
        if (input_sequence) {
            log_if_refused<Request>(device, *input_sequence, outcome);
        }
    }
    if (auto* refusal = std::get_if<Refusal>(&outcome)) {
        refuse(device, client, Traits::label, refusal->reason);
        return;
    }
    // Every reply, at once or later, leaves through here.
    auto encode = [&device, id = client.id](const Reply& reply) {
        if (const Client* self = device.client(id)) {
            device.trace.reply<Request>(*self, reply);
        }
        return wire::encode(reply);
    };
    if (auto* reply = std::get_if<Reply>(&outcome)) {
        client.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(Traits::id),
                           encode(*reply));
        return;
    }
    auto& deferred = std::get<Deferred<Reply>>(outcome);
    PendingWait wait;
    wait.request = Traits::id;
    wait.scope = deferred.scope;
    wait.poll = [ready = std::move(deferred.ready), encode]() -> std::optional<wire::Bytes> {
        auto reply = ready();
        if (!reply) {
            return std::nullopt;
        }
        return encode(*reply);
    };
    if (deferred.timeout) {
        wait.deadline = deferred.timeout->deadline;
        wait.on_timeout = [on_timeout = std::move(deferred.timeout->reply), encode] {
            return encode(on_timeout());
        };
    }
    client.stack.emplace_back(std::move(wait));
    device.waits.started(client);
}

} // namespace

void dispatch_request(Device& device, Client& client, const Frame& frame) {
    switch (static_cast<protocol::RequestId>(frame.header.message)) {
#define DEVICE_DISPATCH(name, ...)                                                                 \
    case protocol::RequestId::name:                                                                \
        run<protocol::name##Request>(device, client, frame);                                       \
        return;
        DEVICE_REQUESTS(DEVICE_DISPATCH)
#undef DEVICE_DISPATCH
        default:
            refuse(device, client, "request " + std::to_string(frame.header.message),
                   "no such request");
    }
}

} // namespace device::server
