// The server's handler for every request, one each. A handler answers at once, or defers its
// answer with answer_when until a condition holds, or refuses a request that no well-behaved
// peer sends (the connection then ends; the server goes on). Who may send a request is checked
// before its handler runs (protocol.h).
#pragma once

#include "../core/device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace device::server {

// The reply a deferred request gets when its condition has not held by `deadline`.
template <typename Reply> struct Timeout {
    TimePoint deadline;
    std::function<Reply()> reply;
};

// A request's answer that waits: `ready` gives the reply once its condition holds and nothing
// before. The device asks it again after every change; with a timeout, the request still waiting
// at the deadline is answered with the timeout's reply.
template <typename Reply> struct Deferred {
    std::function<std::optional<Reply>()> ready;
    std::optional<Timeout<Reply>> timeout;
    WaitScope scope = WaitScope::AnyChange;
};

struct Refusal {
    std::string reason;
};

template <typename Reply> using Answer = std::variant<Reply, Deferred<Reply>, Refusal>;
template <typename Request> using Outcome = Answer<typename Request::Reply>;

// The one way a handler answers later. Answers at once when `ready` gives a reply now (or with
// the timeout's reply when its deadline has passed already), and otherwise once it gives one.
// Work that reports its end through a callback has the callback store the reply, and `ready`
// hand it over. A condition that only what reaches the waiting process can make true says so
// with WaitScope::OwnProcess, and is then not looked at after the other processes' changes; one
// that waits for an entry of the event log says WaitScope::LogEntries.
template <typename Reply>
Answer<Reply> answer_when(std::function<std::optional<Reply>()> ready,
                          std::optional<Timeout<Reply>> timeout = std::nullopt,
                          WaitScope scope = WaitScope::AnyChange) {
    if (auto reply = ready()) {
        return std::move(*reply);
    }
    if (timeout && timeout->deadline <= Clock::now()) {
        return timeout->reply();
    }
    return Deferred<Reply>{std::move(ready), std::move(timeout), scope};
}

#define DEVICE_DECLARE_HANDLER(name, role)                                                         \
    Outcome<protocol::name##Request> handle(Device& device, Client& client,                        \
                                            const protocol::name##Request& request);
DEVICE_REQUESTS(DEVICE_DECLARE_HANDLER)
#undef DEVICE_DECLARE_HANDLER

// Runs one request frame from a client.
void dispatch_request(Device& device, Client& client, const Frame& frame);
// A client's procedure has returned from a call the server handed it.
void complete_call(Device& device, Client& client, const Frame& frame);

} // namespace device::server
