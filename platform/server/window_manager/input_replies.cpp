#include "input_replies.h"

namespace device::server {

namespace {

// Far deeper than any chain of programs calling each other's procedures; a bound on the walk.
constexpr int maximum_call_chain = 16;

bool is_modal(protocol::RequestId request) {
    return request == protocol::RequestId::MessageBox || request == protocol::RequestId::DialogBox;
}

// A wait that only a person ends: a modal loop, or a gesture still being held.
bool waits_for_person(protocol::RequestId request) {
    return is_modal(request) || request == protocol::RequestId::RecognizeGesture;
}

bool is_call(protocol::RequestId request) {
    return request == protocol::RequestId::SendMessage ||
           request == protocol::RequestId::CallProcedure;
}

// The request the process waits in, when it waits with no call pending for it.
const PendingWait* idle_wait(const Client* client) {
    if (client == nullptr || !client->is_waiting() || !client->incoming_calls.empty()) {
        return nullptr;
    }
    return &std::get<PendingWait>(client->stack.back());
}

// The process serves a call (a frame of one lies in its stack) and, inside it, waits for a person
// (a modal loop, or a tap-and-hold gesture until the stylus lifts), directly or through calls of
// its own.
bool modal_inside_call(const Device& device, pid_t pid, int depth) {
    const Client* client = device.client_of(pid);
    const PendingWait* wait = idle_wait(client);
    if (wait == nullptr || depth > maximum_call_chain) {
        return false;
    }
    if (is_call(wait->request) && !client->calls_into.empty()) {
        return modal_inside_call(device, client->calls_into.back(), depth + 1);
    }
    bool serving = false;
    for (const auto& frame : client->stack) {
        serving = serving || std::holds_alternative<ActiveCall>(frame);
    }
    return serving && waits_for_person(wait->request);
}

} // namespace

std::size_t modal_depth(const Device& device, pid_t pid) {
    const Client* client = device.client_of(pid);
    std::size_t depth = 0;
    if (client != nullptr) {
        for (const auto& frame : client->stack) {
            const auto* wait = std::get_if<PendingWait>(&frame);
            depth += wait != nullptr && is_modal(wait->request);
        }
    }
    return depth;
}

bool waits_on_procedure_elsewhere(const Device& device, pid_t pid) {
    const Client* client = device.client_of(pid);
    const PendingWait* wait = idle_wait(client);
    if (wait == nullptr || !is_call(wait->request) || client->calls_into.empty()) {
        return false;
    }
    return !modal_inside_call(device, client->calls_into.back(), 0);
}

bool waits_in_modal_loop_since(const Device& device, pid_t pid, std::size_t depth_before) {
    const Client* client = device.client_of(pid);
    const PendingWait* wait = idle_wait(client);
    if (wait == nullptr) {
        return false;
    }
    if (wait->request == protocol::RequestId::MessageBox) {
        return true;
    }
    if (wait->request == protocol::RequestId::DialogBox) {
        return modal_depth(device, pid) > depth_before;
    }
    return is_call(wait->request) && !client->calls_into.empty() &&
           modal_inside_call(device, client->calls_into.back(), 0);
}

} // namespace device::server
