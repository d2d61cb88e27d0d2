// What a person watching the device would see happen, in order: one JSON object a line with
// its sequence number, its time since the device started and the event's own fields. The server
// keeps the newest entries in memory; every entry goes to the log file as it is recorded, so the
// whole history is there however long the device runs, and reads of older entries come from it.
#pragma once

#include "clock.h"

#include "../../common/result.h"
#include "../../common/unique_fd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace device::server {

using Json = nlohmann::ordered_json;

// A document as one line of JSON text. Text that is not UTF-8 (a host path, say) shows its bad
// bytes as U+FFFD rather than making the document unwritable.
std::string json_text(const Json& document);

// How deep the fields of an event a program logs may nest. The device's programs log flat
// objects; the limit keeps the writing of an entry, which follows it down, off the stack's end.
constexpr int maximum_field_nesting = 32;
// How large an event a program logs may be, name and fields: the server keeps its newest entries
// in memory, and a wait for one answers with it whole.
constexpr std::size_t maximum_program_event_size = 64 << 10;

// How long a text among the fields of an event the server logs itself may be, in UTF-8 bytes (a
// window's title, a path, a command line): a longer one is cut at the last character that
// starts within it and ends in an ellipsis (U+2026), so that no program's text makes every entry
// huge.
constexpr std::size_t maximum_device_field_text = 4096;

// The fields every entry has, set by the server: a program's event may not name them.
constexpr std::string_view entry_fields[] = {"seq", "time_ms", "event", "pid", "input"};

// The events the server logs itself, which readers of the log (the recorder among them) take as
// the device's word: a program may not log under their names. (`fault` is not among them: the
// client library logs a file fault from the program it happens in.)
constexpr std::string_view device_events[] = {
    "dialog-ended",       "display-rotated", "gesture",       "input",
    "input-refused",      "menu-closed",     "menu-opened",   "message-box",
    "message-box-closed", "process-end",     "process-start", "stylus",
    "window-closed",      "window-hidden",   "window-shown",  "wndproc-set"};

// The fields of an event a program logs: `details` must be a JSON object, the name and the
// fields UTF-8, both within the limits above; the name is none of device_events and no field has
// one of entry_fields' names. The failure's message says which rule they break.
Result<Json> read_program_event(std::string_view event, std::string_view details);

class EventLog {
  public:
    // Starts a new history in `file`, replacing what an earlier run of the device wrote there.
    EventLog(TimePoint started, const std::filesystem::path& file,
             std::size_t kept_in_memory = default_kept);

    // Called after each entry is recorded.
    std::function<void()> on_record;

    // `fields` is an object; its members follow seq, time_ms and event, which they cannot replace.
    // Texts in them are cut to maximum_device_field_text.
    void record(const std::string& event, Json fields);
    // A program's event, as read_program_event read it: kept whole, within its own limit.
    void record_program_event(const std::string& event, Json fields);

    // Calls `visit` with each entry after sequence number `after`, in order, until it returns
    // false: from the file for entries no longer in memory, then from memory.
    void for_each_after(std::uint64_t after, const std::function<bool(const Json&)>& visit) const;
    std::uint64_t last_sequence() const { return next_sequence_ - 1; }

    static constexpr std::size_t default_kept = 1024;

  private:
    void append(const std::string& event, Json fields);
    std::uint64_t first_kept() const { return next_sequence_ - kept_.size(); }
    // Reads the entries after `after` and before `end` back from the file.
    bool visit_file(std::uint64_t after, std::uint64_t end,
                    const std::function<bool(const Json&)>& visit) const;

    TimePoint started_;
    std::size_t kept_in_memory_;
    std::uint64_t next_sequence_ = 1;
    std::deque<Json> kept_;
    UniqueFd file_;
    std::uint64_t file_size_ = 0;
    // The file offset of every index_stride-th entry (sequence numbers 1, 1 + stride, ...), so
    // that a read from the middle starts near its entry.
    std::vector<std::uint64_t> offsets_;
    static constexpr std::uint64_t index_stride = 1024;
};

} // namespace device::server
