/*
 * Follows a growing file of JSON lines and formats single entries for people to read. The reader
 * keeps its descriptor open, so the file offset carries over from one call of next_lines to the
 * next. Bytes after the last newline wait in partial_line_, and last_sequence_ rises with each
 * line handed out, which is how repeated calls neither lose nor repeat an entry.
 */
#include "event_log_reader.h"

#include "../../platform/include/device_constants.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iomanip>
#include <sstream>
#include <unistd.h>

namespace devsim {

namespace {

// Every line begins with its sequence number: {"seq":N,...}.
std::uint64_t sequence_of(const std::string& line) {
    constexpr std::string_view prefix = "{\"seq\":";
    std::uint64_t sequence = 0;
    // Without this prefix, or when no number that fits follows it, the result stays 0, and
    // next_lines drops the line because 0 is never above last_sequence_.
    if (line.starts_with(prefix)) {
        std::from_chars(line.data() + prefix.size(), line.data() + line.size(), sequence);
    }
    return sequence;
}

} // namespace

device::Result<EventLogReader> EventLogReader::open(const std::filesystem::path& file,
                                                    std::uint64_t after) {
    EventLogReader reader;
    reader.file_.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!reader.file_.valid()) {
        return device::Failure{ERROR_FILE_NOT_FOUND, "cannot read the event log " + file.string() +
                                                         ": " + std::strerror(errno)};
    }
    reader.last_sequence_ = after;
    return reader;
}

std::string readable_log_line(const std::string& json_line) {
    // With exceptions turned off, malformed text gives a discarded value, which is no object, so
    // the line is shown as it came.
    auto entry = nlohmann::ordered_json::parse(json_line, nullptr, false);
    if (!entry.is_object()) {
        return json_line;
    }
    auto text_of = [](const nlohmann::ordered_json& value) {
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    std::ostringstream line;
    // A missing field prints as null. For example {"seq":7,"time_ms":120,"event":"input","x":3}
    // ends in "7      120ms input x=3", padded on the left.
    line << std::setw(6) << text_of(entry["seq"]) << " " << std::setw(8)
         << text_of(entry["time_ms"]) << "ms " << text_of(entry["event"]);
    for (const auto& [key, value] : entry.items()) {
        if (key != "seq" && key != "time_ms" && key != "event") {
            line << " " << key << "=" << value.dump();
        }
    }
    return line.str();
}

std::vector<std::string> EventLogReader::next_lines() {
    std::vector<std::string> lines;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(file_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file and a read error both end the call with the lines gathered so far.
        if (got <= 0) {
            return lines;
        }
        partial_line_.append(buffer, static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t newline; (newline = partial_line_.find('\n', start)) != std::string::npos;
             start = newline + 1) {
            std::string line = partial_line_.substr(start, newline - start);
            std::uint64_t sequence = sequence_of(line);
            if (sequence > last_sequence_) {
                last_sequence_ = sequence;
                lines.push_back(std::move(line));
            }
        }
        // Only whole lines are dropped: after "a\nb" the "b" stays and the next read completes it.
        partial_line_.erase(0, start);
    }
}

} // namespace devsim
