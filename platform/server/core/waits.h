// Which clients' waits the device looks at in its next settle, and when: the clients something
// has reached since the last settle, the waits that may care about any change, the waits for a
// new log entry once one has been recorded, and the timed waits whose deadline has come. Not
// every client is looked at after every change.
#pragma once

#include "client.h"
#include "clock.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace device::server {

class Waits {
  public:
    // A client has begun to wait in a request: it is looked at next, and again at its deadline.
    void started(const Client& client);
    // The client's wait, or its stack, may have changed: it is looked at in the next settle.
    void recheck(ClientId id) { to_check_.insert(id); }
    // An entry has been recorded in the event log: the waits for one are looked at.
    void log_recorded() { to_check_.insert(log_watchers_.begin(), log_watchers_.end()); }
    // The client's connection is gone.
    void forget(ClientId id);

    // The clients to look at in a round of the settle: those whose deadline has come by `now`,
    // those something has reached and those whose wait may care about any change. Empty when
    // there is nothing to look at.
    std::set<ClientId> take_round(TimePoint now);
    // What the client's wait, just looked at, cares about from now on; nothing when it waits no
    // more or its connection has gone.
    void watch(ClientId id, std::optional<WaitScope> scope);
    // Something has reached a client since the round was taken.
    bool reached_any() const { return !to_check_.empty(); }

    // The earliest deadline of a wait still pending, of the clients `find` gives; the entries of
    // waits that have ended are let go of.
    std::optional<TimePoint> next_deadline(const std::function<const Client*(ClientId)>& find);

  private:
    std::set<ClientId> to_check_;       // clients something has reached since the last settle
    std::set<ClientId> always_checked_; // clients whose wait may care about any change
    std::set<ClientId> log_watchers_;   // clients whose wait looks for a new log entry
    std::multimap<TimePoint, ClientId> deadlines_; // of timed waits; stale entries are skipped
};

} // namespace device::server
