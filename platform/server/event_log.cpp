/*
 * Numbers each entry from 1 by its place in the list, so the numbering has no gaps while entries
 * are only appended.
 */
#include "event_log.h"

namespace device::server {

void EventLog::record(const std::string& event, Json fields) {
    Json entry;
    entry["seq"] = entries_.size() + 1;
    entry["time_ms"] = std::chrono::duration_cast<Milliseconds>(Clock::now() - started_).count();
    entry["event"] = event;
    for (auto& [key, value] : fields.items()) {
        entry[key] = std::move(value);
    }
    entries_.push_back(std::move(entry));
}

} // namespace device::server
