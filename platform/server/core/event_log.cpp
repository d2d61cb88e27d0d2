/*
 * Numbers, stores and replays the device's events, and checks the ones programs ask to log. A
 * program's event goes through read_program_event and then record_program_event, while the
 * server's own go through record, which cuts long texts. Both meet in append, which writes a JSON
 * line to the file, keeps the entry in a bounded queue and then calls on_record. for_each_after
 * joins the two stores at the oldest entry still in memory, so sequence numbers must run without
 * gaps.
 */
#include "event_log.h"

#include "../../common/text.h"
#include "../../include/device_constants.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace device::server {

std::string json_text(const Json& document) {
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<Json> read_program_event(std::string_view event, std::string_view details) {
    if (event.empty()) {
        return Failure{ERROR_INVALID_PARAMETER, "an event has a name"};
    }
    // Checked before parsing, so an oversized text costs no parse. The sum counts: a 36-byte name
    // leaves 65500 bytes for the fields.
    if (event.size() + details.size() > maximum_program_event_size) {
        return Failure{ERROR_INVALID_PARAMETER,
                       "the event is larger than " +
                           std::to_string(maximum_program_event_size >> 10) + " KiB"};
    }
    // Only the name needs this check, as the JSON parser rejects fields that are not UTF-8.
    if (!is_utf8(event)) {
        return Failure{ERROR_INVALID_PARAMETER, "the event's name is not UTF-8"};
    }
    // The parser itself keeps its place without recursing; the depth is watched as it goes.
    bool too_deep = false;
    // The outermost object opens at depth 0, so 32 levels pass and the 33rd sets too_deep.
    // Returning false only discards values, and the parser still reads on to the end.
    auto watch_depth = [&too_deep](int depth, Json::parse_event_t step, Json&) {
        bool opens =
            step == Json::parse_event_t::object_start || step == Json::parse_event_t::array_start;
        too_deep = too_deep || (opens && depth >= maximum_field_nesting);
        return !too_deep;
    };
    Json fields = Json::parse(details, watch_depth, false);
    // Tested before is_discarded, since a text that is too deep also comes back discarded and
    // would get the wrong message.
    if (too_deep) {
        return Failure{ERROR_INVALID_PARAMETER, "the event's fields nest deeper than " +
                                                    std::to_string(maximum_field_nesting)};
    }
    if (fields.is_discarded() || !fields.is_object()) {
        return Failure{ERROR_INVALID_PARAMETER, "event fields must be a JSON object"};
    }
    for (std::string_view own : device_events) {
        if (event == own) {
            return Failure{ERROR_INVALID_PARAMETER,
                           "\"" + std::string(own) + "\" events are the device's own to log"};
        }
    }
    for (std::string_view own : entry_fields) {
        if (fields.contains(own)) {
            return Failure{ERROR_INVALID_PARAMETER,
                           "the event's field \"" + std::string(own) + "\" is the log's own"};
        }
    }
    return fields;
}

EventLog::EventLog(TimePoint started, const std::filesystem::path& file, std::size_t kept_in_memory)
    : started_(started), kept_in_memory_(kept_in_memory) {
    std::error_code error;
    // The error is not looked at here: without the folder, the open below fails and reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    // Each start's log is a new file: the last one is removed, not truncated. ext4 writes out a
    // file truncated to nothing as soon as it is closed (its guard for files rewritten whole), so
    // the next start would free written blocks, which waits for the disk where the file system
    // discards freed blocks; a new file's blocks are written out only later.
    unlink(file.c_str());
    // Opened for reading too, because visit_file reads old entries back through this same
    // descriptor.
    file_.reset(open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600));
    if (!file_.valid()) {
        std::cerr << "device server: cannot write the event log " << file << ": "
                  << std::strerror(errno) << "; only its newest entries are kept" << std::endl;
    }
}

namespace {

// Cuts every text in `value` longer than maximum_device_field_text, at a character's start.
void cut_long_texts(Json& value) {
    if (value.is_string()) {
        auto& text = value.get_ref<std::string&>();
        if (text.size() > maximum_device_field_text) {
            // text[end] is the first byte dropped. If it continues a character, the cut moves back
            // to that character's start: a three-byte character starting at 4095 goes whole,
            // leaving 4095 bytes plus the ellipsis's three.
            std::size_t end = maximum_device_field_text;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                --end;
            }
            text.resize(end);
            text += "\u2026";
        }
        return;
    }
    if (value.is_structured()) {
        for (auto& member : value) {
            cut_long_texts(member);
        }
    }
}

} // namespace

void EventLog::record(const std::string& event, Json fields) {
    cut_long_texts(fields);
    append(event, std::move(fields));
}

void EventLog::record_program_event(const std::string& event, Json fields) {
    append(event, std::move(fields));
}

void EventLog::append(const std::string& event, Json fields) {
    Json entry;
    entry["seq"] = next_sequence_;
    entry["time_ms"] = std::chrono::duration_cast<Milliseconds>(Clock::now() - started_).count();
    entry["event"] = event;
    // Json here keeps insertion order, so the three fields set above lead the line, and a member
    // with one of their names is dropped.
    for (auto& [key, value] : fields.items()) {
        if (!entry.contains(key)) {
            entry[key] = std::move(value);
        }
    }
    if (file_.valid()) {
        // Noted before the write, while file_size_ is still where this line starts: entries 1,
        // 1025 and 2049 fill offsets_[0], [1] and [2].
        if ((next_sequence_ - 1) % index_stride == 0) {
            offsets_.push_back(file_size_);
        }
        // A line goes out in one write, so a reader that meets the file's end in the middle of a
        // line finds the rest of that line there later.
        std::string line = json_text(entry) + '\n';
        std::size_t written = 0;
        while (written < line.size()) {
            ssize_t count = write(file_.get(), line.data() + written, line.size() - written);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                std::cerr << "device server: the event log file cannot be written: "
                          << std::strerror(errno) << std::endl;
                // Ends file logging for the rest of the run; later entries live in memory only.
                file_.reset();
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        file_size_ += written;
    }
    ++next_sequence_;
    kept_.push_back(std::move(entry));
    if (kept_.size() > kept_in_memory_) {
        kept_.pop_front();
    }
    // Called last, so the callback already finds the new entry in kept_ and in last_sequence.
    if (on_record) {
        on_record();
    }
}

// `visit` must not record: a new entry can push the oldest out of kept_ and shift the indexes used
// here.
void EventLog::for_each_after(std::uint64_t after,
                              const std::function<bool(const Json&)>& visit) const {
    // With 3000 entries and 1024 kept, first_kept is 1977: for `after` 10 the file gives 11 to
    // 1976 and memory the rest.
    if (after + 1 < first_kept()) {
        if (!visit_file(after, first_kept(), visit)) {
            return;
        }
        after = first_kept() - 1;
    }
    for (std::uint64_t index = after + 1 - first_kept(); index < kept_.size(); ++index) {
        if (!visit(kept_[index])) {
            return;
        }
    }
}

bool EventLog::visit_file(std::uint64_t after, std::uint64_t end,
                          const std::function<bool(const Json&)>& visit) const {
    // Entry after + 1 lies in this block: for 3000, block 2 starts at entry 2049, and those up to
    // 3000 are read but not visited.
    std::size_t block = after / index_stride;
    if (!file_.valid() || block >= offsets_.size()) {
        return true; // the older entries were never written: only memory holds any
    }
    std::uint64_t offset = offsets_[block];
    std::string pending;
    char buffer[1 << 16];
    for (;;) {
        // pread takes its own offset, so reading leaves the descriptor's position alone.
        ssize_t got = pread(file_.get(), buffer, sizeof buffer, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        offset += static_cast<std::uint64_t>(got);
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t newline; (newline = pending.find('\n', start)) != std::string::npos;
             start = newline + 1) {
            Json entry =
                Json::parse(pending.begin() + static_cast<std::ptrdiff_t>(start),
                            pending.begin() + static_cast<std::ptrdiff_t>(newline), nullptr, false);
            if (entry.is_discarded()) {
                continue;
            }
            auto sequence = entry["seq"].get<std::uint64_t>();
            // From `end` on, memory has the entries; true lets the caller go on to them, while
            // false means `visit` asked to stop.
            if (sequence >= end) {
                return true;
            }
            if (sequence > after && !visit(entry)) {
                return false;
            }
        }
        // Keeps the unfinished last line, which the next read completes.
        pending.erase(0, start);
    }
}

} // namespace device::server
