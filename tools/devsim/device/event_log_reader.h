// Reads the device's event log file (ROOT/run/events.jsonl) from a sequence number on: each
// complete line once, in order, however often it is asked while the server appends to it. It
// holds one block of the file at a time, and finds where to start by the sequence numbers the
// lines begin with, in as many reads as the file's size has halvings.
#pragma once

#include "../../../platform/common/result.h"
#include "../../../platform/common/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

class EventLogReader {
  public:
    // Entries up to and including `after` are skipped.
    static device::Result<EventLogReader> open(const std::filesystem::path& file,
                                               std::uint64_t after);

    // Gives each complete line written since the last call, past `after`, to `take`; a line
    // still being written waits for the next call.
    void for_each_line(const std::function<void(std::string_view)>& take);
    // The same lines, kept.
    std::vector<std::string> next_lines();
    std::uint64_t last_sequence() const { return last_sequence_; }

  private:
    device::UniqueFd file_;
    std::uint64_t last_sequence_ = 0;
    std::string partial_line_;
};

// An entry of the log (one JSON line) as `devsim log` shows it to a person: sequence number,
// time, event and its fields, with the words devsim takes for numbered values (key=right-soft)
// and texts as the device spells them (path=\Windows\tmail.exe).
std::string readable_log_line(std::string_view json_line);

} // namespace devsim
