/*
 * Works in rounds: takes the clients that the device's waits name, settles the topmost wait of
 * each, and registers the client again with the scope of the wait it is left in. A reply or a call
 * can lead to changes that fulfil other waits, so rounds go on until no client is named, or a
 * round makes no progress and the waits report nothing reached.
 */
#include "settle.h"

#include "client_ends.h"

#include <exception>
#include <variant>

namespace device::server {

namespace {

// Looks at one client's wait; true when it was answered or handed a call.
bool settle_client(Device& device, Client& waiting) {
    bool progress = false;
    while (waiting.is_waiting()) {
        auto& wait = std::get<PendingWait>(waiting.stack.back());
        std::optional<wire::Bytes> reply;
        try {
            reply = wait.poll();
        } catch (const std::exception& error) {
            cut_off(device, waiting, error.what());
            return true;
        }
        if (reply) {
            // Copied first, because pop_back destroys the wait that the reference points to.
            auto request = wait.request;
            waiting.stack.pop_back();
            waiting.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(request),
                                *reply);
            progress = true;
            continue;
        }
        // Checked after poll, so a condition that holds when the deadline passes still gets its
        // own reply.
        if (wait.deadline && *wait.deadline <= Clock::now()) {
            auto request = wait.request;
            auto reply = wait.on_timeout();
            waiting.stack.pop_back();
            waiting.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(request), reply);
            progress = true;
            continue;
        }
        // The call goes on the stack above the wait, which stays pending beneath it.
        if (!waiting.incoming_calls.empty()) {
            QueuedCall call = std::move(waiting.incoming_calls.front());
            waiting.incoming_calls.pop_front();
            device.trace.call(waiting, call.call);
            waiting.queue_frame(wire::FrameKind::Call, 0, wire::encode(call.call));
            waiting.stack.emplace_back(ActiveCall{call.call_id});
            waiting.active_completions.push_back(std::move(call.completion));
            progress = true;
        }
        break;
    }
    return progress;
}

} // namespace

void settle(Device& device) {
    for (;;) {
        std::set<ClientId> ids = device.waits.take_round(Clock::now());
        if (ids.empty()) {
            return;
        }
        bool progress = false;
        for (ClientId id : ids) {
            Client* waiting = device.client(id);
            if (waiting == nullptr) {
                device.waits.watch(id, std::nullopt);
                continue;
            }
            // settle_client stands on the left so that || cannot skip it once progress is true.
            progress = settle_client(device, *waiting) || progress;
            std::optional<WaitScope> scope;
            if (waiting->is_waiting()) {
                scope = std::get<PendingWait>(waiting->stack.back()).scope;
            }
            device.waits.watch(id, scope);
        }
        if (!progress && !device.waits.reached_any()) {
            return;
        }
    }
}

} // namespace device::server
