// What a person watching the device would see happen, in order: one JSON object a line with
// its sequence number, its time since the device started and the event's own fields.
#pragma once

#include "clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace device::server {

using Json = nlohmann::ordered_json;

class EventLog {
  public:
    explicit EventLog(TimePoint started) : started_(started) {}

    // `fields` is an object; its members follow seq, time_ms and event.
    void record(const std::string& event, Json fields);

    const std::vector<Json>& entries() const { return entries_; }
    std::uint64_t last_sequence() const {
        return entries_.empty() ? 0 : entries_.back()["seq"].get<std::uint64_t>();
    }

  private:
    TimePoint started_;
    std::vector<Json> entries_;
};

} // namespace device::server
