/*
 * Gives each process its own handles to events that processes may share by name. The handles own
 * the events, while the name table only refers to them weakly and does not keep them alive. An
 * event counts its handles over all processes, and when close takes the last one its name goes
 * too. The end of a process passes through close as well, so the counts stay right.
 */
#include "objects.h"

namespace device::server {

std::uint64_t ObjectTable::add_handle(pid_t owner, std::shared_ptr<Event> event) {
    // The number only grows while the process lasts, so a closed handle is not given out again: 4,
    // then 8, then 12.
    auto& next = next_handle_[owner];
    next += 4; // handles are multiples of four and never 0, as on the device
    ++event->handle_count;
    handles_[owner][next] = std::move(event);
    return next;
}

CreatedEvent ObjectTable::create_event(pid_t owner, bool manual_reset, bool initial_state,
                                       const std::optional<std::u16string>& name) {
    if (name) {
        // A name in use gives a new handle to the same event, and the reset mode and initial state
        // of this call are ignored.
        if (auto existing = find_named(*name)) {
            return {add_handle(owner, existing), true};
        }
    }
    auto event = std::make_shared<Event>();
    event->name = name;
    event->manual_reset = manual_reset;
    event->signaled = initial_state;
    if (name) {
        named_[*name] = event;
    }
    return {add_handle(owner, event), false};
}

std::shared_ptr<Event> ObjectTable::find(pid_t owner, std::uint64_t handle) const {
    auto process = handles_.find(owner);
    if (process == handles_.end()) {
        return nullptr;
    }
    auto entry = process->second.find(handle);
    return entry == process->second.end() ? nullptr : entry->second;
}

std::shared_ptr<Event> ObjectTable::find_named(const std::u16string& name) const {
    auto entry = named_.find(name);
    return entry == named_.end() ? nullptr : entry->second.lock();
}

bool ObjectTable::close(pid_t owner, std::uint64_t handle) {
    auto process = handles_.find(owner);
    if (process == handles_.end()) {
        return false;
    }
    auto entry = process->second.find(handle);
    if (entry == process->second.end()) {
        return false;
    }
    // Moved out before the erase, so that the event is still there for its count and name below.
    auto event = std::move(entry->second);
    process->second.erase(entry);
    if (--event->handle_count == 0 && event->name) {
        named_.erase(*event->name);
    }
    return true;
}

void ObjectTable::release_process(pid_t owner) {
    auto process = handles_.find(owner);
    if (process == handles_.end()) {
        return;
    }
    // The handles are copied first because close erases from the map walked here.
    std::vector<std::uint64_t> held;
    for (const auto& [handle, event] : process->second) {
        held.push_back(handle);
    }
    for (auto handle : held) {
        close(owner, handle);
    }
    handles_.erase(owner);
    next_handle_.erase(owner);
}

bool ObjectTable::try_acquire(Event& event) {
    if (!event.signaled) {
        return false;
    }
    // An auto-reset event lets one taker through and is unsignaled again; a manual-reset event
    // stays signaled for the next.
    if (!event.manual_reset) {
        event.signaled = false;
    }
    return true;
}

std::vector<std::shared_ptr<Event>> ObjectTable::named_events() const {
    std::vector<std::shared_ptr<Event>> events;
    for (const auto& [name, weak] : named_) {
        // An entry whose event is already gone locks to null and is left out.
        if (auto event = weak.lock()) {
            events.push_back(std::move(event));
        }
    }
    return events;
}

} // namespace device::server
