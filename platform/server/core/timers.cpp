/*
 * Keeps timers in one list and makes WM_TIMER records from it on demand, so nothing is queued when
 * a timer comes due. take_due yields the earliest due timer that a filter selects, and next_due,
 * given the same filter, tells when that timer is due. The caller passes in the current time.
 */
#include "timers.h"

#include "../../include/device_constants.h"

#include <algorithm>

namespace device::server {

std::uint64_t Timers::set(pid_t pid, std::uint64_t window, std::uint64_t id, Milliseconds interval,
                          std::int64_t procedure, TimePoint now) {
    // With a window, id 0 is kept as it is. Setting the same pid, window and id again replaces the
    // timer and restarts its interval.
    if (window == 0 && id == 0) {
        id = next_thread_id_++;
    }
    auto same = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& timer) {
        return timer.pid == pid && timer.window == window && timer.id == id;
    });
    Timer timer{pid, window, id, interval, procedure, now + interval};
    if (same != timers_.end()) {
        *same = timer;
    } else {
        timers_.push_back(timer);
    }
    return id;
}

bool Timers::kill(pid_t pid, std::uint64_t window, std::uint64_t id) {
    return std::erase_if(timers_, [&](const Timer& timer) {
               return timer.pid == pid && timer.window == window && timer.id == id;
           }) != 0;
}

bool Timers::selects(const MessageFilter& filter, const Timer& timer) {
    bool any_message = filter.minimum == 0 && filter.maximum == 0;
    // A range of 0x0100 to 0x0108, for example, leaves out WM_TIMER (0x0113).
    bool in_range = WM_TIMER >= filter.minimum && WM_TIMER <= filter.maximum;
    return (filter.window == 0 || filter.window == timer.window) && (any_message || in_range);
}

std::optional<std::size_t> Timers::first_of(pid_t pid, const MessageFilter& filter) const {
    std::optional<std::size_t> first;
    for (std::size_t index = 0; index < timers_.size(); ++index) {
        const Timer& timer = timers_[index];
        // The strict comparison leaves a tie to the timer earlier in the list.
        if (timer.pid == pid && selects(filter, timer) &&
            (!first || timer.due < timers_[*first].due)) {
            first = index;
        }
    }
    return first;
}

std::optional<protocol::MessageRecord> Timers::take_due(pid_t pid, const MessageFilter& filter,
                                                        bool remove, TimePoint now) {
    auto first = first_of(pid, filter);
    if (!first || timers_[*first].due > now) {
        return std::nullopt;
    }
    Timer& timer = timers_[*first];
    protocol::MessageRecord record;
    record.window = timer.window;
    record.message = WM_TIMER;
    record.wparam = timer.id;
    record.lparam = timer.procedure;
    if (remove) {
        // Counted from now, not from the old due time: due at 1000 with interval 100 and taken at
        // 1350, it is next due at 1450, and the ticks between give no messages. Without remove it
        // stays due.
        timer.due = now + timer.interval;
    }
    return record;
}

std::optional<TimePoint> Timers::next_due(pid_t pid, const MessageFilter& filter) const {
    auto first = first_of(pid, filter);
    if (!first) {
        return std::nullopt;
    }
    return timers_[*first].due;
}

void Timers::forget(pid_t pid) {
    std::erase_if(timers_, [pid](const Timer& timer) { return timer.pid == pid; });
}

// Matches by window alone, whatever the process; 0 would drop the timers set without a window.
void Timers::drop_window(std::uint64_t window) {
    std::erase_if(timers_, [window](const Timer& timer) { return timer.window == window; });
}

} // namespace device::server
