// Kernel objects and waits.
#include "handlers.h"
#include "../common/error_codes.h"

namespace device::server {

namespace {

constexpr std::uint32_t wait_timeout = 258;
constexpr std::uint32_t wait_failed = 0xFFFFFFFFu;
// The same bits as wait_failed, but this one is compared with a request's timeout while the other
// is a reply's result.
constexpr std::uint32_t infinite = 0xFFFFFFFFu;
constexpr std::uint32_t input_available = 0x0004;

} // namespace

// Meeting an existing event is not a failure: the reply then holds a usable handle together with
// already_exists.
Outcome<protocol::CreateEventRequest> handle(Device& device, Client& client,
                                             const protocol::CreateEventRequest& request) {
    if (!is_program(client)) {
        return Refusal{"only a device program holds handles"};
    }
    auto created = device.objects.create_event(client.pid, request.manual_reset,
                                               request.initial_state, request.name);
    return protocol::CreateEventRequest::Reply{
        created.handle, created.already_existed ? errors::already_exists : 0};
}

Outcome<protocol::ModifyEventRequest> handle(Device& device, Client& client,
                                             const protocol::ModifyEventRequest& request) {
    // Handles are looked up under the caller's pid, so a number means something only within the
    // process that holds it.
    auto event = device.objects.find(client.pid, request.handle);
    if (event == nullptr) {
        return protocol::ModifyEventRequest::Reply{errors::invalid_handle};
    }
    switch (static_cast<protocol::EventFunction>(request.function)) {
        case protocol::EventFunction::Set:
            event->signaled = true;
            break;
        case protocol::EventFunction::Reset:
            event->signaled = false;
            break;
        case protocol::EventFunction::Pulse:
            // Releases the threads waiting right now, then leaves the event non-signaled.
            event->signaled = true;
            // Pending waits have to be polled between the two assignments; without this call the
            // event would be non-signaled again before they could notice it.
            device.settle();
            event->signaled = false;
            break;
        default:
            return protocol::ModifyEventRequest::Reply{errors::invalid_parameter};
    }
    return protocol::ModifyEventRequest::Reply{0};
}

Outcome<protocol::CloseHandleRequest> handle(Device& device, Client& client,
                                             const protocol::CloseHandleRequest& request) {
    return protocol::CloseHandleRequest::Reply{
        device.objects.close(client.pid, request.handle) ? 0 : errors::invalid_handle};
}

Outcome<protocol::WaitRequest> handle(Device& device, Client& client,
                                      const protocol::WaitRequest& request) {
    using Reply = protocol::WaitRequest::Reply;
    // All handles are resolved before anything is acquired, so one bad handle fails the wait
    // without consuming an event. The shared pointers keep the events alive for as long as the
    // wait is pending.
    std::vector<std::shared_ptr<Event>> events;
    for (auto handle : request.handles) {
        auto event = device.objects.find(client.pid, handle);
        if (event == nullptr) {
            return Reply{wait_failed, errors::invalid_handle};
        }
        events.push_back(std::move(event));
    }
    pid_t pid = client.pid;
    bool watch_queue = request.watch_queue && pid != 0;
    std::uint32_t wake_mask = request.wake_mask;
    bool include_seen = (request.flags & input_available) != 0;
    // Serves both the immediate try and later polls, so all but the device is captured by value.
    // Events are tried in order and the lowest ready index wins; the queue comes last and answers
    // with the number of events. With two events, the second being ready gives 1 and queue input
    // gives 2.
    auto check = [&device, events, pid, watch_queue, wake_mask,
                  include_seen]() -> std::optional<Reply> {
        for (std::size_t index = 0; index < events.size(); ++index) {
            if (ObjectTable::try_acquire(*events[index])) {
                return Reply{static_cast<std::uint32_t>(index), 0};
            }
        }
        if (watch_queue && device.queues.has_wake(pid, wake_mask, include_seen)) {
            device.queues.mark_seen(pid);
            return Reply{static_cast<std::uint32_t>(events.size()), 0};
        }
        return std::nullopt;
    };
    // Tried before the timeout is looked at, so a timeout of 0 still acquires an event that is
    // ready.
    if (auto ready = check()) {
        return *ready;
    }
    if (request.timeout_ms == 0) {
        return Reply{wait_timeout, 0};
    }
    Pending<Reply> pending;
    pending.poll = check;
    // An infinite wait is left without a deadline, so only the poll can end it.
    if (request.timeout_ms != infinite) {
        pending.deadline = Clock::now() + Milliseconds(request.timeout_ms);
    }
    pending.on_timeout = [] { return Reply{wait_timeout, 0}; };
    return pending;
}

} // namespace device::server
