// Reads the device's event log file (ROOT/run/events.jsonl) from a sequence number on: each
// complete line once, in order, however often it is asked while the server appends to it.
#pragma once

#include "../../platform/common/result.h"
#include "../../platform/common/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

class EventLogReader {
  public:
    // Entries up to and including `after` are skipped.
    static device::Result<EventLogReader> open(const std::filesystem::path& file,
                                               std::uint64_t after);

    // The complete lines written since the last call, past `after`; a line still being written
    // waits for the next call.
    std::vector<std::string> next_lines();
    std::uint64_t last_sequence() const { return last_sequence_; }

  private:
    device::UniqueFd file_;
    std::uint64_t last_sequence_ = 0;
    std::string partial_line_;
};

// An entry of the log (one JSON line) as `devsim log` shows it to a person: sequence number,
// time, event and its fields.
std::string readable_log_line(const std::string& json_line);

} // namespace devsim
