#include "event_log_reader.h"

#include "command_words.h"

#include "../../../platform/include/device_constants.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iomanip>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

using Json = nlohmann::ordered_json;
constexpr std::size_t block_size = 1 << 16;

// Every line begins with its sequence number: {"seq":N,...}; 0 for one that does not.
std::uint64_t sequence_of(std::string_view line) {
    constexpr std::string_view prefix = "{\"seq\":";
    std::uint64_t sequence = 0;
    if (line.starts_with(prefix)) {
        std::from_chars(line.data() + prefix.size(), line.data() + line.size(), sequence);
    }
    return sequence;
}

// The offset of the first line that begins at or after `offset`, and that line's sequence
// number; the file's size and 0 when no line begins there.
std::pair<off_t, std::uint64_t> line_at(int file, off_t offset, off_t size) {
    char buffer[4096];
    off_t start = offset;
    if (offset > 0) {
        // A line begins after the newline at or after offset - 1.
        for (off_t at = offset - 1;;) {
            ssize_t got = pread(file, buffer, sizeof buffer, at);
            if (got <= 0) {
                return {size, 0};
            }
            const void* newline = std::memchr(buffer, '\n', static_cast<std::size_t>(got));
            if (newline != nullptr) {
                start = at + (static_cast<const char*>(newline) - buffer) + 1;
                break;
            }
            at += got;
        }
    }
    ssize_t got = pread(file, buffer, sizeof buffer, start);
    if (got <= 0) {
        return {size, 0};
    }
    return {start, sequence_of(std::string_view(buffer, static_cast<std::size_t>(got)))};
}

// Where to read from to find the entries after `after`: a line start at or before the first of
// them. The file's lines come in the order of their sequence numbers.
off_t start_after(int file, std::uint64_t after) {
    struct stat status {};
    if (after == 0 || fstat(file, &status) != 0) {
        return 0;
    }
    off_t low = 0, high = status.st_size; // low: a line start whose entry is at most `after`
    while (high - low > static_cast<off_t>(block_size)) {
        off_t middle = low + (high - low) / 2;
        auto [start, sequence] = line_at(file, middle, status.st_size);
        if (start >= high || sequence == 0 || sequence > after) {
            high = middle;
        } else {
            low = start;
        }
    }
    return low;
}

// The words devsim takes for a field's numbers, where it has them.
std::optional<std::string> word_of_field(const std::string& key, const Json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    auto number = value.get<long long>();
    if (key == "key") {
        return word_for(key_words, static_cast<device::protocol::HardwareKey>(number));
    }
    if (key == "action") {
        return word_for(stylus_words, static_cast<device::protocol::StylusAction>(number));
    }
    if (key == "answer") {
        return word_for(answer_words, static_cast<int>(number));
    }
    return std::nullopt;
}

// A text as it is when it holds no blank, quote or control character, else in double quotes
// with those escaped.
std::string shown_text(const std::string& text) {
    bool plain = !text.empty();
    for (unsigned char c : text) {
        plain = plain && c > ' ' && c != '"' && c != 0x7f;
    }
    if (plain) {
        return text;
    }
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"') {
            quoted += "\\\"";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c < ' ' || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string shown_value(const std::string& key, const Json& value) {
    if (auto word = word_of_field(key, value)) {
        return *word;
    }
    return value.is_string() ? shown_text(value.get<std::string>()) : value.dump();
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
    lseek(reader.file_.get(), start_after(reader.file_.get(), after), SEEK_SET);
    return reader;
}

std::string readable_log_line(std::string_view json_line) {
    auto entry = Json::parse(json_line, nullptr, false);
    if (!entry.is_object()) {
        return std::string(json_line);
    }
    auto field = [&](const char* key) {
        auto found = entry.find(key);
        return found == entry.end() ? std::string()
               : found->is_string() ? found->get<std::string>()
                                    : found->dump();
    };
    std::ostringstream line;
    line << std::setw(6) << field("seq") << " " << std::setw(8) << field("time_ms") << "ms "
         << field("event");
    for (const auto& [key, value] : entry.items()) {
        if (key != "seq" && key != "time_ms" && key != "event") {
            line << " " << key << "=" << shown_value(key, value);
        }
    }
    return line.str();
}

void EventLogReader::for_each_line(const std::function<void(std::string_view)>& take) {
    std::string buffer(block_size, '\0');
    for (;;) {
        ssize_t got = read(file_.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        partial_line_.append(buffer.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t newline; (newline = partial_line_.find('\n', start)) != std::string::npos;
             start = newline + 1) {
            std::string_view line(partial_line_.data() + start, newline - start);
            std::uint64_t sequence = sequence_of(line);
            if (sequence > last_sequence_) {
                last_sequence_ = sequence;
                take(line);
            }
        }
        partial_line_.erase(0, start);
    }
}

std::vector<std::string> EventLogReader::next_lines() {
    std::vector<std::string> lines;
    for_each_line([&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace devsim
