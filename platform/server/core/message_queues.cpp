/*
 * Keeps each process's posted messages in order and decides what a program gets when it looks or
 * waits. Sequence numbers run on across all queues, and a message is new to a process while its
 * number lies above the queue's seen mark. A quit is a flag beside the messages, not an entry
 * among them, so it has no number and take hands it out after the messages. Both ways of posting
 * call on_post once the queue has changed.
 */
#include "message_queues.h"

#include "../../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {} // namespace

std::uint32_t wake_class_of(std::uint32_t message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        return QS_KEY;
    }
    if (message == WM_MOUSEMOVE) {
        return QS_MOUSEMOVE;
    }
    // A plain move was answered above, so what is left of the mouse range counts as buttons.
    // Whatever fits no test here ends up as a posted message.
    if (message > WM_MOUSEMOVE && message <= WM_MOUSELAST) {
        return QS_MOUSEBUTTON;
    }
    if (message == WM_TIMER) {
        return QS_TIMER;
    }
    if (message == WM_PAINT) {
        return QS_PAINT;
    }
    return QS_POSTMESSAGE;
}

std::uint64_t MessageQueues::post(pid_t pid, protocol::MessageRecord message) {
    queues_[pid].messages.emplace_back(next_sequence_, message);
    if (on_post) {
        on_post(pid);
    }
    return next_sequence_++;
}

bool MessageQueues::holds(pid_t pid, std::uint64_t sequence) const {
    auto found = queues_.find(pid);
    if (found == queues_.end()) {
        return false;
    }
    return std::any_of(found->second.messages.begin(), found->second.messages.end(),
                       [sequence](const auto& entry) { return entry.first == sequence; });
}

void MessageQueues::post_quit(pid_t pid, std::int32_t exit_code) {
    auto& queue = queues_[pid];
    queue.quit = true;
    // One quit at most is pending: a second one before the first is taken replaces its exit code.
    queue.quit_code = exit_code;
    if (on_post) {
        on_post(pid);
    }
}

std::optional<protocol::MessageRecord> MessageQueues::take(pid_t pid, const MessageFilter& filter,
                                                           bool remove) {
    auto& queue = queues_[pid];
    bool every_message = filter.minimum == 0 && filter.maximum == 0;
    for (auto entry = queue.messages.begin(); entry != queue.messages.end(); ++entry) {
        const auto& message = entry->second;
        if (filter.window != 0 && message.window != filter.window) {
            continue;
        }
        if (!every_message &&
            (message.message < filter.minimum || message.message > filter.maximum)) {
            continue;
        }
        // Copied before the erase, because `message` refers to the entry that goes.
        protocol::MessageRecord taken = message;
        if (remove) {
            queue.messages.erase(entry);
        }
        return taken;
    }
    // The quit ignores the filter, its window and range included, and comes when no waiting
    // message passes it. Without `remove` it stays pending.
    if (queue.quit) {
        protocol::MessageRecord quit;
        quit.message = WM_QUIT;
        quit.wparam = static_cast<std::uint64_t>(static_cast<std::int64_t>(queue.quit_code));
        if (remove) {
            queue.quit = false;
        }
        return quit;
    }
    return std::nullopt;
}

bool MessageQueues::has_wake(pid_t pid, std::uint32_t wake_mask, bool include_seen) const {
    auto found = queues_.find(pid);
    if (found == queues_.end()) {
        return false;
    }
    const auto& queue = found->second;
    // A quit wakes the process even after mark_seen, until it is taken.
    if (queue.quit && (wake_mask & QS_POSTMESSAGE)) {
        return true;
    }
    return std::any_of(queue.messages.begin(), queue.messages.end(), [&](const auto& entry) {
        return (include_seen || entry.first > queue.seen) &&
               (wake_class_of(entry.second.message) & wake_mask) != 0;
    });
}

void MessageQueues::mark_seen(pid_t pid) {
    // The next number is not yet given out, so the mark covers all posted so far: after messages 1
    // to 3 it is 3, and message 4 is new.
    queues_[pid].seen = next_sequence_ - 1;
}

void MessageQueues::drop_window(std::uint64_t window) {
    for (auto& [pid, queue] : queues_) {
        std::erase_if(queue.messages,
                      [window](const auto& entry) { return entry.second.window == window; });
    }
}

bool MessageQueues::holds_any(pid_t pid) const {
    auto queue = queues_.find(pid);
    return queue != queues_.end() && (!queue->second.messages.empty() || queue->second.quit);
}

} // namespace device::server
