// Each process's queue of posted messages, input among them, and its pending quit.
#pragma once

#include "../../protocol/protocol.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <sys/types.h>

namespace device::server {

struct MessageQueue {
    std::deque<std::pair<std::uint64_t, protocol::MessageRecord>> messages; // with sequence numbers
    bool quit = false;
    std::int32_t quit_code = 0;
    std::uint64_t seen = 0; // messages up to this sequence were there when the thread last looked
};

struct MessageFilter {
    std::uint64_t window = 0; // 0 for any window
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0; // 0 and 0 for every message
};

class MessageQueues {
  public:
    // Called with the process whose queue has gained a message or a quit.
    std::function<void(pid_t)> on_post;
    // Returns the message's sequence number in the queue.
    std::uint64_t post(pid_t pid, protocol::MessageRecord message);
    // Whether the message with this sequence number is still waiting in the queue.
    bool holds(pid_t pid, std::uint64_t sequence) const;
    void post_quit(pid_t pid, std::int32_t exit_code);
    // The first message the filter selects, or WM_QUIT when a quit is pending and nothing else
    // is there.
    std::optional<protocol::MessageRecord> take(pid_t pid, const MessageFilter& filter,
                                                bool remove);
    // Whether the queue holds what a wake mask asks for: any such message with `include_seen`
    // (MWMO_INPUTAVAILABLE), otherwise only those posted since the thread last looked.
    bool has_wake(pid_t pid, std::uint32_t wake_mask, bool include_seen) const;
    void mark_seen(pid_t pid);
    // Whether anything waits in the process's queue: a message or a quit.
    bool holds_any(pid_t pid) const;
    void forget(pid_t pid) { queues_.erase(pid); }
    // Drops the messages of a window that is gone.
    void drop_window(std::uint64_t window);

  private:
    std::uint64_t next_sequence_ = 1;
    std::map<pid_t, MessageQueue> queues_;
};

// The wake-mask bit that a message belongs to.
std::uint32_t wake_class_of(std::uint32_t message);

} // namespace device::server
