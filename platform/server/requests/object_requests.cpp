// Requests on kernel objects: events, handles and waits.
#include "handlers.h"

#include "../core/settle.h"

namespace device::server {

// Creates, changes, closes and waits on events. Programs reach an event through a handle looked up
// under their process id, while the device tool signals one by name. Setting an event only raises
// its flag; a deferred wait finds it when its check next runs and acquires it there. Pulse is the
// exception, since it calls settle itself before lowering the flag.
Outcome<protocol::CreateEventRequest> handle(Device& device, Client& client,
                                             const protocol::CreateEventRequest& request) {
    auto created = device.objects.create_event(client.pid, request.manual_reset,
                                               request.initial_state, request.name);
    // A name already in use still yields a handle, so the caller must read ERROR_ALREADY_EXISTS as
    // a note beside a good handle, not as a failure.
    return protocol::CreateEventRequest::Reply{created.handle,
                                               created.already_existed ? ERROR_ALREADY_EXISTS : 0};
}

Outcome<protocol::ModifyEventRequest> handle(Device& device, Client& client,
                                             const protocol::ModifyEventRequest& request) {
    auto event = device.objects.find(client.pid, request.handle);
    if (event == nullptr) {
        return protocol::ModifyEventRequest::Reply{ERROR_INVALID_HANDLE};
    }
    switch (request.function) {
        case protocol::EventFunction::Set:
            event->signaled = true;
            break;
        case protocol::EventFunction::Reset:
            event->signaled = false;
            break;
        case protocol::EventFunction::Pulse:
            // Releases the threads waiting right now, then leaves the event non-signaled.
            event->signaled = true;
            // Has to run between the two assignments: waits look at the flag only when they are
            // checked, so without this step none would see it raised.
            settle(device);
            event->signaled = false;
            break;
    }
    return protocol::ModifyEventRequest::Reply{0};
}

Outcome<protocol::CloseHandleRequest> handle(Device& device, Client& client,
                                             const protocol::CloseHandleRequest& request) {
    return protocol::CloseHandleRequest::Reply{
        device.objects.close(client.pid, request.handle) ? 0 : ERROR_INVALID_HANDLE};
}

// Answers with the index of the first event it can acquire, or with the number of events when the
// caller's queue has input instead.
Outcome<protocol::WaitRequest> handle(Device& device, Client& client,
                                      const protocol::WaitRequest& request) {
    using Reply = protocol::WaitRequest::Reply;
    // The device waits on at most this many handles, whatever the caller sends.
    if (request.handles.size() > MAXIMUM_WAIT_OBJECTS) {
        return Reply{WAIT_FAILED, ERROR_INVALID_PARAMETER};
    }
    // Holding shared pointers keeps the events alive through the wait, even if their handles are
    // closed meanwhile. All handles are resolved first, so one bad handle fails the request before
    // any event is acquired.
    std::vector<std::shared_ptr<Event>> events;
    for (auto handle : request.handles) {
        auto event = device.objects.find(client.pid, handle);
        if (event == nullptr) {
            return Reply{WAIT_FAILED, ERROR_INVALID_HANDLE};
        }
        events.push_back(std::move(event));
    }
    pid_t pid = client.pid;
    bool watch_queue = request.watch_queue && pid != 0;
    std::uint32_t wake_mask = request.wake_mask;
    bool include_seen = (request.flags & MWMO_INPUTAVAILABLE) != 0;
    auto check = [&device, events, pid, watch_queue, wake_mask,
                  include_seen]() -> std::optional<Reply> {
        // The lowest index wins and the loop stops there. With events 1 and 2 of three signaled,
        // the answer is 1 and event 2 is not touched.
        for (std::size_t index = 0; index < events.size(); ++index) {
            if (ObjectTable::try_acquire(*events[index])) {
                return Reply{static_cast<std::uint32_t>(index), 0};
            }
        }
        // Events come before the queue. With two events the queue's answer is 2, and with none it
        // is 0.
        if (watch_queue && device.queues.has_wake(pid, wake_mask, include_seen)) {
            device.queues.mark_seen(pid);
            return Reply{static_cast<std::uint32_t>(events.size()), 0};
        }
        return std::nullopt;
    };
    std::optional<Timeout<Reply>> timeout;
    // INFINITE leaves the timeout empty, so the wait has no deadline; 250 sets one a quarter of a
    // second from now.
    if (request.timeout_ms != INFINITE) {
        timeout = Timeout<Reply>{Clock::now() + Milliseconds(request.timeout_ms), [] {
                                     return Reply{WAIT_TIMEOUT, 0};
                                 }};
    }
    // Events change in many places; a wait on one is looked at after every change.
    WaitScope scope = events.empty() ? WaitScope::OwnProcess : WaitScope::AnyChange;
    // Without events only the caller's queue can end the wait early, so the narrower scope is
    // enough.
    return answer_when<Reply>(check, std::move(timeout), scope);
}

Outcome<protocol::SignalEventRequest> handle(Device& device, Client&,
                                             const protocol::SignalEventRequest& request) {
    auto event = device.objects.find_named(request.name);
    if (event == nullptr) {
        return protocol::SignalEventRequest::Reply{ERROR_FILE_NOT_FOUND};
    }
    event->signaled = true;
    return protocol::SignalEventRequest::Reply{0};
}

} // namespace device::server
