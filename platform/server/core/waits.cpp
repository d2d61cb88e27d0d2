/*
 * Gathers the clients whose waits the next settle has to look at, and finds the deadline it must
 * wake for. A wait is filed under its deadline by started, moved into the round by take_round, and
 * sorted by watch according to what it cares about.
 */
#include "waits.h"

#include <utility>
#include <variant>

namespace device::server {

void Waits::started(const Client& client) {
    const auto& wait = std::get<PendingWait>(client.stack.back());
    if (wait.deadline) {
        deadlines_.emplace(*wait.deadline, client.id);
    }
    recheck(client.id);
}

void Waits::forget(ClientId id) {
    // Entries in deadlines_ stay behind; next_deadline drops them when no wait matches.
    to_check_.erase(id);
    always_checked_.erase(id);
    log_watchers_.erase(id);
}

std::set<ClientId> Waits::take_round(TimePoint now) {
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        recheck(deadlines_.begin()->second);
        deadlines_.erase(deadlines_.begin());
    }
    // Emptied as it is taken, so a recheck during the round lands in the next one.
    std::set<ClientId> ids = std::exchange(to_check_, {});
    ids.insert(always_checked_.begin(), always_checked_.end());
    return ids;
}

void Waits::watch(ClientId id, std::optional<WaitScope> scope) {
    if (scope == WaitScope::AnyChange) {
        always_checked_.insert(id);
    } else {
        always_checked_.erase(id);
    }
    if (scope == WaitScope::LogEntries) {
        log_watchers_.insert(id);
    } else {
        log_watchers_.erase(id);
    }
}

std::optional<TimePoint> Waits::next_deadline(const std::function<const Client*(ClientId)>& find) {
    while (!deadlines_.empty()) {
        auto [deadline, id] = *deadlines_.begin();
        const Client* waiting = find(id);
        bool current = false;
        if (waiting != nullptr) {
            // The wait may lie under other frames, so the whole stack is searched for this
            // deadline.
            for (const auto& frame : waiting->stack) {
                const auto* wait = std::get_if<PendingWait>(&frame);
                current = current || (wait != nullptr && wait->deadline == deadline);
            }
        }
        if (current) {
            return deadline;
        }
        deadlines_.erase(deadlines_.begin());
    }
    return std::nullopt;
}

} // namespace device::server
