// How the server answers a peer's request: at once, later once a condition holds (Deferred), or
// with a refusal that ends the connection. The request handlers answer with these, and so do the
// window manager's waits that answer a request (a modal dialog's loop).
#pragma once

#include "device.h"

#include <functional>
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

} // namespace device::server
