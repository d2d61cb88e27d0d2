// The server's handler for every request, one each. A handler answers at once, or hands back a
// pending wait that the device answers when its condition holds, or refuses a request that no
// well-behaved peer sends (the connection then ends; the server goes on).
#pragma once

#include "device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace device::server {

template <typename Reply> struct Pending {
    std::function<std::optional<Reply>()> poll;
    std::optional<TimePoint> deadline;
    std::function<Reply()> on_timeout;
};

struct Refusal {
    std::string reason;
};

template <typename Request>
using Outcome = std::variant<typename Request::Reply, Pending<typename Request::Reply>, Refusal>;

#define DEVICE_DECLARE_HANDLER(name)                                                               \
    Outcome<protocol::name##Request> handle(Device& device, Client& client,                        \
                                            const protocol::name##Request& request);
DEVICE_REQUESTS(DEVICE_DECLARE_HANDLER)
#undef DEVICE_DECLARE_HANDLER

// Runs one request frame from a client.
void dispatch_request(Device& device, Client& client, const Frame& frame);
// A client's procedure has returned from a call the server handed it.
void complete_call(Device& device, Client& client, const Frame& frame);

// A slot for the result of a procedure run on behalf of a request.
using ResultSlot = std::shared_ptr<std::optional<std::optional<protocol::ProcedureResult>>>;
inline ResultSlot make_result_slot() {
    return std::make_shared<std::optional<std::optional<protocol::ProcedureResult>>>();
}
inline CallCompletion fill(ResultSlot slot) {
    return [slot](std::optional<protocol::ProcedureResult> result) { *slot = std::move(result); };
}

// Answers with what a procedure run for the request returned, once it has.
template <typename Reply>
std::variant<Reply, Pending<Reply>, Refusal>
await_result(ResultSlot slot,
             std::function<Reply(const std::optional<protocol::ProcedureResult>&)> make) {
    if (slot->has_value()) {
        return make(**slot);
    }
    Pending<Reply> pending;
    pending.poll = [slot, make]() -> std::optional<Reply> {
        if (!slot->has_value()) {
            return std::nullopt;
        }
        return make(**slot);
    };
    return pending;
}

inline bool is_program(const Client& client) {
    return client.pid != 0;
}
inline bool is_tool(const Client& client) {
    return client.pid == 0;
}

} // namespace device::server
