#include "device_idle.h"

#include <algorithm>

namespace device::server {

namespace {

bool program_is_idle(Device& device, pid_t pid) {
    Client* client = device.client_of(pid);
    // A program with no connection yet, or one that has said nothing, is starting; one whose
    // connection has closed is ending.
    if (client == nullptr || client->closed || !client->greeted || !client->is_waiting()) {
        return false;
    }
    if (std::get<PendingWait>(client->stack.back()).deadline) {
        return false;
    }
    // A call of its procedures under way (its wait is inside one) or queued for it.
    bool in_call = std::any_of(client->stack.begin(), client->stack.end(), [](const auto& entry) {
        return std::holds_alternative<ActiveCall>(entry);
    });
    return !in_call && client->incoming_calls.empty() && !device.queues.holds_any(pid);
}

} // namespace

bool device_is_idle(Device& device) {
    for (const auto& [pid, process] : device.processes.all()) {
        if (!process.ended && !program_is_idle(device, pid)) {
            return false;
        }
    }
    return true;
}

} // namespace device::server
