// Showing the device: status, processes, objects, windows, the log; and waiting for it.
#include "queries.h"
#include "input.h"
#include "../device/requests.h"

#include "../device/device_json.h"
#include "../device/event_log_reader.h"

#include "../../../platform/common/text.h"
#include "../../../platform/server/server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>

namespace devsim {

namespace {

using Json = nlohmann::ordered_json;

// A value as one line of text: a string as it is with its line breaks escaped, nothing as "-".
std::string text_of(const Json& value) {
    if (value.is_null()) {
        return "-";
    }
    if (!value.is_string()) {
        return value.dump();
    }
    std::string text;
    for (char c : value.get_ref<const std::string&>()) {
        text += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return text;
}

// A string value in double quotes, as a script splits it: its quotes and backslashes escaped
// with a backslash, its line breaks as \n and \r.
std::string quoted(const Json& value) {
    if (!value.is_string()) {
        return "\"" + text_of(value) + "\"";
    }
    std::string text = "\"";
    for (char c : value.get_ref<const std::string&>()) {
        text += c == '"'    ? std::string("\\\"")
                : c == '\\' ? std::string("\\\\")
                : c == '\n' ? std::string("\\n")
                : c == '\r' ? std::string("\\r")
                            : std::string(1, c);
    }
    return text + "\"";
}

// The display in words: "qvga portrait 240x320, 96 dpi, taskbar 26, menu bar 26".
std::string display_text(const Json& display) {
    return text_of(display["name"]) +
           (display["landscape"].get<bool>() ? " landscape " : " portrait ") +
           display["width"].dump() + "x" + display["height"].dump() + ", " + display["dpi"].dump() +
           " dpi, taskbar " + display["taskbar_height"].dump() + ", menu bar " +
           display["menu_bar_height"].dump();
}

// Rows in columns as wide as their widest cell, the last column left as long as it is.
void print_table(const std::vector<std::string>& headings, const Json& rows,
                 const std::vector<std::string>& keys) {
    std::vector<std::vector<std::string>> cells{headings};
    for (const auto& row : rows) {
        std::vector<std::string> line;
        for (const auto& key : keys) {
            line.push_back(text_of(row.is_object() ? row.value(key, Json()) : Json()));
        }
        cells.push_back(std::move(line));
    }
    std::vector<std::size_t> widths(headings.size(), 0);
    for (const auto& line : cells) {
        for (std::size_t column = 0; column < line.size(); ++column) {
            widths[column] = std::max(widths[column], line[column].size());
        }
    }
    for (const auto& line : cells) {
        std::string text;
        for (std::size_t column = 0; column < line.size(); ++column) {
            text += line[column];
            if (column + 1 < line.size()) {
                text += std::string(widths[column] - line[column].size() + 2, ' ');
            }
        }
        std::cout << text << "\n";
    }
}

void print_window(const Json& window, int depth) {
    std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << window["hwnd"] << " "
              << text_of(window["class"]) << " " << quoted(window["text"]) << " id=" << window["id"]
              << " rect=" << window["rect"].dump()
              << (window["visible"].get<bool>() ? "" : " hidden")
              << (window["enabled"].get<bool>() ? "" : " disabled")
              << (window["focused"].get<bool>() ? " focused" : "")
              << (window.contains("vscroll") ? " vscroll=" + window["vscroll"].dump() : "")
              << " pid=" << window["pid"] << " proc_pid=" << text_of(window["proc_pid"]);
    if (window.contains("menu_popup")) {
        // An open popup: its items are its children, in menu order.
        std::cout << " highlighted=" << text_of(window["menu_popup"]["highlighted"]);
    }
    std::cout << "\n";
    for (const auto& child : window["children"]) {
        print_window(child, depth + 1);
    }
}

namespace protocol = device::protocol;

void print_text(protocol::QueryTopic what, const Json& document) {
    if (what == protocol::QueryTopic::Status) {
        for (const auto& [key, value] : document.items()) {
            std::cout << key << ": " << (key == "display" ? display_text(value) : text_of(value))
                      << "\n";
        }
    } else if (what == protocol::QueryTopic::Processes) {
        print_table({"PID", "STATE", "EXIT", "PARENT", "PATH", "CMDLINE"}, document,
                    {"pid", "state", "exit_code", "parent", "path", "cmdline"});
    } else if (what == protocol::QueryTopic::Objects) {
        for (const auto& object : document) {
            std::cout << text_of(object["type"]) << " " << quoted(object["name"])
                      << " handles=" << object["handles"]
                      << (object["signaled"].get<bool>() ? " signaled" : "") << "\n";
        }
    } else if (what == protocol::QueryTopic::Windows) {
        for (const auto& window : document) {
            print_window(window, 0);
        }
    }
}

} // namespace

int show_query(const std::filesystem::path& root, protocol::QueryTopic what, bool json) {
    auto early = EarlyRequest::of(device::protocol::QueryRequest{what, 0});
    auto connection = connect_or_report(root, &early);
    if (!connection) {
        return 1;
    }
    auto reply = connection->receive<device::protocol::QueryRequest>();
    if (!reply) {
        return report_lost(*connection);
    }
    std::string text = json_text(query_json(what, *reply));
    if (json) {
        std::cout << text << "\n";
    } else {
        // Read back from its text, in which bad bytes show as U+FFFD as they do in the JSON.
        print_text(what, Json::parse(text));
    }
    return 0;
}

namespace {

struct LogFilter {
    std::string event;
    long long pid = 0;
    std::uint64_t from_sequence = 0;
    std::optional<long long> from_time_ms;
    std::vector<std::pair<std::string, std::string>> fields;

    bool takes(const Json& entry) const {
        auto sequence = entry.find("seq");
        if (from_sequence > 0 && (sequence == entry.end() || !sequence->is_number_unsigned() ||
                                  sequence->get<std::uint64_t>() < from_sequence)) {
            return false;
        }
        auto time = entry.find("time_ms");
        if (from_time_ms && (time == entry.end() || !time->is_number_integer() ||
                             time->get<long long>() < *from_time_ms)) {
            return false;
        }
        if (!event.empty() && entry.value("event", Json()) != Json(event)) {
            return false;
        }
        if (pid != 0) {
            auto owner = entry.find("pid");
            if (owner == entry.end() || !owner->is_number_integer() ||
                owner->get<long long>() != pid) {
                return false;
            }
        }
        for (const auto& [key, value] : fields) {
            auto found = entry.find(key);
            if (found == entry.end() ||
                (found->is_string() ? found->get<std::string>() : found->dump()) != value) {
                return false;
            }
        }
        return true;
    }
};

// A duration such as 500ms, 10s, 5m or 1h, in milliseconds.
std::optional<long long> duration_ms(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        ++digits;
    }
    if (digits == 0 || digits > 12) {
        return std::nullopt;
    }
    long long count = std::stoll(text.substr(0, digits));
    std::string unit = text.substr(digits);
    for (auto [name, scale] :
         {std::pair<const char*, long long>{"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}}) {
        if (unit == name) {
            return count * scale;
        }
    }
    return std::nullopt;
}

// The time of the log's last entry, read from the file's end.
long long last_entry_time(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary | std::ios::ate);
    std::streamoff size = input.tellg();
    std::streamoff start = std::max<std::streamoff>(0, size - (1 << 16));
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    input.seekg(start);
    input.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    std::size_t end = tail.find_last_not_of('\n');
    std::size_t begin = end == std::string::npos ? 0 : tail.rfind('\n', end);
    auto entry =
        Json::parse(tail.substr(begin == std::string::npos ? 0 : begin + 1), nullptr, false);
    return entry.is_object() && entry.value("time_ms", Json()).is_number_integer()
               ? entry["time_ms"].get<long long>()
               : 0;
}

// The device's time now: its uptime when it runs, else that of its last entry.
long long device_time_now(std::optional<DeviceConnection>& connection,
                          const std::filesystem::path& file) {
    if (connection) {
        auto reply = connection->transact(protocol::QueryRequest{protocol::QueryTopic::Status, 0});
        if (reply && reply->status) {
            return reply->status->uptime_ms;
        }
    }
    return last_entry_time(file);
}

// What a wait waits for, in words: "process 42 to end", "a window \"Settings\"".
std::string awaited(const WaitOptions& options) {
    std::string field = options.field.empty() ? "" : " with " + options.field;
    if (options.target == "exit") {
        return "process " + options.subject + " to end";
    }
    if (options.target == "window") {
        return "a top-level window with the class or text \"" + options.subject + "\"";
    }
    if (options.target == "object") {
        return "a named object \"" + options.subject + "\"" + field;
    }
    return "a log event " + options.subject + field + " after " + std::to_string(options.after);
}

// What a wait found, as devsim prints it, or why it found nothing.
struct WaitOutcome {
    std::optional<std::string> found;
    std::string error;
};

// Sends the wait and gives what it found, through `printed`, or its error; nothing when the
// connection is lost.
template <typename Request, typename Printed>
std::optional<WaitOutcome> wait_on(DeviceConnection& connection, const Request& request,
                                   Printed printed) {
    auto reply = connection.transact(request);
    if (!reply) {
        return std::nullopt;
    }
    if (!reply->error.empty()) {
        return WaitOutcome{std::nullopt, reply->error};
    }
    return WaitOutcome{printed(*reply), ""};
}

// Whether a filter's event is one the device logs or one its programs have logged; said on
// stderr, with the events there are, when it is neither: a misspelt name would else print
// nothing, as an event that did not happen does. A program's own event is known once logged.
bool known_event(const std::string& event, const std::set<std::string>& logged) {
    if (event.empty() || logged.contains(event) ||
        std::ranges::find(device::server::device_events, event) !=
            std::end(device::server::device_events)) {
        return true;
    }
    std::string device_words;
    for (std::string_view own : device::server::device_events) {
        device_words += (device_words.empty() ? "" : ", ") + std::string(own);
    }
    std::string program_words;
    for (const auto& name : logged) {
        if (std::ranges::find(device::server::device_events, name) ==
            std::end(device::server::device_events)) {
            program_words += (program_words.empty() ? "" : ", ") + name;
        }
    }
    report("no event " + event + " is in the log: the device logs " + device_words +
           (program_words.empty() ? std::string() : "; its programs have logged " + program_words));
    return false;
}

} // namespace

int show_log(const std::filesystem::path& root, const LogOptions& options) {
    device::DeviceLayout layout{root};
    auto file = layout.event_log();
    if (!std::filesystem::exists(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    auto opened = DeviceConnection::open(root);
    std::optional<DeviceConnection> connection;
    if (opened) {
        connection = std::move(*opened);
    }
    LogFilter filter;
    filter.event = options.event;
    filter.pid = options.pid;
    for (const auto& field : options.fields) {
        std::size_t equals = field.find('=');
        if (equals == std::string::npos || equals == 0) {
            report("--field takes KEY=VALUE, not " + field);
            return 2;
        }
        filter.fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    std::uint64_t after = options.after;
    if (!options.since.empty()) {
        if (auto sequence = parse_number(options.since); sequence && *sequence > 0) {
            filter.from_sequence = static_cast<std::uint64_t>(*sequence);
            after = std::max(after, filter.from_sequence - 1);
        } else if (auto length = duration_ms(options.since)) {
            filter.from_time_ms = device_time_now(connection, file) - *length;
        } else {
            report("--since takes a sequence number or a duration (500ms, 10s, 5m, 1h), not " +
                   options.since);
            return 2;
        }
    }
    auto reader = EventLogReader::open(file, after);
    if (!reader) {
        report(reader.failure().message);
        return 1;
    }
    bool follow = options.follow && connection.has_value();
    std::set<std::string> logged_events;
    for (;;) {
        bool filtering = !filter.event.empty() || filter.pid != 0 || filter.from_sequence > 0 ||
                         filter.from_time_ms || !filter.fields.empty();
        reader->for_each_line([&](std::string_view line) {
            if (options.json && !filtering) {
                std::cout << line << "\n";
                return;
            }
            auto entry = Json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("event", Json()).is_string()) {
                logged_events.insert(entry["event"].get<std::string>());
            }
            if (!entry.is_object() || !filter.takes(entry)) {
                return;
            }
            if (options.json) {
                std::cout << line << "\n";
            } else {
                std::cout << readable_log_line(line) << "\n";
            }
        });
        std::cout.flush();
        if (!follow) {
            // Only a log read from its start tells which events there are.
            return after > 0 || known_event(options.event, logged_events) ? 0 : 2;
        }
        // The server writes an entry to the file before it answers a wait for it.
        if (!connection->transact(
                protocol::WaitForLogRequest{"*", "", reader->last_sequence(), 60000})) {
            follow = false; // the device has stopped: what it wrote last is shown, then no more
        }
    }
}

int wait_for(const std::filesystem::path& root, const WaitOptions& options) {
    if (!(options.timeout_seconds >= 0) || options.timeout_seconds > 24 * 3600) {
        std::cerr << "devsim: the time-out must be between 0 and 86400 seconds\n";
        return 2;
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    if ((options.target == "idle") != options.subject.empty()) {
        std::cerr << "devsim: wait " << options.target
                  << (options.target == "idle" ? " takes nothing after it\n"
                                               : " needs what to wait for\n");
        return 2;
    }
    auto timeout_ms = static_cast<std::uint32_t>(std::llround(options.timeout_seconds * 1000));
    std::optional<WaitOutcome> outcome;
    if (options.target == "idle") {
        outcome = wait_on(*connection, protocol::WaitForIdleRequest{timeout_ms},
                          [](const auto&) { return json_text(idle_json()); });
    } else if (options.target == "exit") {
        char* end = nullptr;
        long pid = std::strtol(options.subject.c_str(), &end, 10);
        if (*end != '\0' || pid <= 0) {
            std::cerr << "devsim: not a process id: " << options.subject << "\n";
            return 2;
        }
        outcome = wait_on(
            *connection, protocol::WaitForExitRequest{static_cast<std::int32_t>(pid), timeout_ms},
            [](const auto& reply) { return json_text(process_json(*reply.process)); });
    } else if (options.target == "window") {
        outcome =
            wait_on(*connection,
                    protocol::WaitForWindowRequest{device::to_utf16(options.subject), timeout_ms},
                    [](const auto& reply) { return json_text(window_json(*reply.window)); });
    } else if (options.target == "object") {
        outcome = wait_on(*connection,
                          protocol::WaitForObjectRequest{device::to_utf16(options.subject),
                                                         options.field, timeout_ms},
                          [](const auto& reply) { return json_text(object_json(*reply.object)); });
    } else {
        outcome = wait_on(
            *connection,
            protocol::WaitForLogRequest{options.subject, options.field, options.after, timeout_ms},
            [](const auto& reply) { return *reply.entry; });
    }
    if (!outcome) {
        return report_lost(*connection);
    }
    if (!outcome->found) {
        std::cerr << "devsim: " << outcome->error << " after " << options.timeout_seconds
                  << " s waiting for " << awaited(options) << "\n";
        return 1;
    }
    std::cout << *outcome->found << "\n";
    return 0;
}

} // namespace devsim
