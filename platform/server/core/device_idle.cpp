#include "device_idle.h"

namespace device::server {

namespace {

// Far deeper than any chain of programs calling each other's procedures; a bound on the walk.
constexpr int longest_call_chain = 16;

bool waits_on_call(protocol::RequestId request) {
    return request == protocol::RequestId::SendMessage ||
           request == protocol::RequestId::CallProcedure;
}

// The waits in which a program has nothing to do until something reaches it: for a message,
// in a modal loop, on objects. Any other request whose answer is still to come (a window being
// made, shown or destroyed) is the device's work for the program under way.
bool waits_for_something_outside(protocol::RequestId request) {
    using protocol::RequestId;
    return request == RequestId::GetMessage || request == RequestId::MessageBox ||
           request == RequestId::DialogBox || request == RequestId::Wait;
}

bool idle_at(Device& device, pid_t pid, int depth) {
    Client* client = device.client_of(pid);
    // A program with no connection yet, or one that has said nothing, is starting; one whose
    // connection has closed is ending.
    if (client == nullptr || client->closed || !client->greeted || !client->is_waiting() ||
        depth > longest_call_chain) {
        return false;
    }
    const auto& wait = std::get<PendingWait>(client->stack.back());
    if (wait.deadline) {
        return false;
    }
    // Its wait may lie inside a call of one of its procedures: a modal loop (a message box, a
    // dialog, a menu, a GetMessage of its own) opened by a procedure waits for input as the
    // program's main loop does. A call still queued for it is work to do.
    if (!client->incoming_calls.empty() || device.queues.holds_any(pid)) {
        return false;
    }
    // Waiting for a procedure it called in another program, it waits for input only once that
    // program does.
    if (waits_on_call(wait.request) && !client->calls_into.empty()) {
        return idle_at(device, client->calls_into.back(), depth + 1);
    }
    return waits_for_something_outside(wait.request);
}

} // namespace

bool program_is_idle(Device& device, pid_t pid) {
    return idle_at(device, pid, 0);
}

bool program_is_ready(Device& device, pid_t pid) {
    // A window coming to the front has not yet become the one a person acts on.
    if (device.activations_under_way != 0) {
        return false;
    }
    if (program_is_idle(device, pid)) {
        return true;
    }
    // A program with no window takes no input: once it waits at all (for an event, for a time)
    // it is as ready as it will be.
    const Client* client = device.client_of(pid);
    if (client == nullptr || client->closed || !client->greeted || !client->is_waiting() ||
        !device.windows.windows_of(pid).empty()) {
        return false;
    }
    auto request = std::get<PendingWait>(client->stack.back()).request;
    return request == protocol::RequestId::Wait || request == protocol::RequestId::GetMessage;
}

bool device_is_idle(Device& device) {
    if (device.activations_under_way != 0) {
        return false;
    }
    for (const auto& [pid, process] : device.processes.all()) {
        if (!process.ended && !program_is_idle(device, pid)) {
            return false;
        }
    }
    return true;
}

} // namespace device::server
