// The timers programs set with SetTimer. A timer belongs to a process and to a window of that
// process, or to none (a thread timer, whose id the device gives); it is due every interval and
// is told by one WM_TIMER, which GetMessageW and PeekMessageW make when the queue holds nothing
// else, as desktop Win32 does. However many intervals passed, a due timer gives one WM_TIMER and
// is next due an interval after it was told. A program that waits in GetMessageW waits until the
// earliest due time of its timers: the server's deadline machinery wakes it, nothing polls.
#pragma once

#include "clock.h"
#include "message_queues.h"

#include "../../protocol/protocol.h"

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace device::server {

class Timers {
  public:
    // Sets the timer (window, id) of the process, or sets it again with a new interval and
    // procedure; a thread timer (window 0) asked with id 0 gets a new id. Answers its id.
    std::uint64_t set(pid_t pid, std::uint64_t window, std::uint64_t id, Milliseconds interval,
                      std::int64_t procedure, TimePoint now);
    // False when the process has no such timer.
    bool kill(pid_t pid, std::uint64_t window, std::uint64_t id);
    // The WM_TIMER of the process's timer that the filter selects and that is due by `now`, the
    // one due first; with `remove` it is next due an interval from now.
    std::optional<protocol::MessageRecord> take_due(pid_t pid, const MessageFilter& filter,
                                                    bool remove, TimePoint now);
    // When the first of the process's timers that the filter selects is due.
    std::optional<TimePoint> next_due(pid_t pid, const MessageFilter& filter) const;
    void forget(pid_t pid);
    void drop_window(std::uint64_t window);

  private:
    struct Timer {
        pid_t pid = 0;
        std::uint64_t window = 0;
        std::uint64_t id = 0;
        Milliseconds interval{};
        std::int64_t procedure = 0; // the TIMERPROC, in the process's own addresses; 0 for none
        TimePoint due;
    };
    static bool selects(const MessageFilter& filter, const Timer& timer);
    // The index of the first due of the process's timers the filter selects, or none.
    std::optional<std::size_t> first_of(pid_t pid, const MessageFilter& filter) const;

    std::vector<Timer> timers_; // a program sets a few
    std::uint64_t next_thread_id_ = 1;
};

} // namespace device::server
