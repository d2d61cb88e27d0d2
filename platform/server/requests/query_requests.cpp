// The device tool's reads of the device's state, now or once a condition holds.
#include "handlers.h"

#include "../core/device_idle.h"

#include "../../common/text.h"
#include "../window_manager/snapshot_window.h"

#include <memory>
#include <unistd.h>

namespace device::server {

namespace {

// Turns the device's state into JSON text for the tool. QueryRequest picks one topic and answers
// at once; WaitForRequest builds a check for its target, which answer_when repeats until it gives
// a reply or the time runs out. Both use the same builders, so a process, event or window found by
// a wait has the same form as in a listing. The scope chosen for a wait decides which changes
// trigger another look, so it must cover whatever the check reads.
Json process_json(const ProcessRecord& process) {
    Json json;
    json["pid"] = process.pid;
    json["path"] = to_utf8(process.path);
    json["cmdline"] = to_utf8(process.command_line);
    json["state"] = process.ended ? "ended" : "running";
    // The exit code and the parent are present in every entry, as null when not known, while the
    // signal's key is left out altogether unless there is one.
    json["exit_code"] = process.exit_code ? Json(*process.exit_code) : Json(nullptr);
    json["parent"] = process.parent ? Json(*process.parent) : Json(nullptr);
    if (process.signal) {
        json["signal"] = *process.signal;
    }
    return json;
}

Json status_json(Device& device) {
    const auto& display = device.settings().display;
    Json json;
    json["root"] = device.settings().layout.root.string();
    json["server_pid"] = getpid();
    json["display"] = {{"name", display.name},
                       {"landscape", display.landscape},
                       {"width", display.width},
                       {"height", display.height},
                       {"dpi", display.dpi},
                       {"taskbar_height", display.taskbar_height},
                       {"menu_bar_height", display.menu_bar_height}};
    json["shell_pid"] = device.shell_pid() != 0 ? Json(device.shell_pid()) : Json(nullptr);
    json["uptime_ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - device.started())
            .count();
    return json;
}

// An event without a name is shown with an empty one, so the key is there in either case.
Json event_json(const Event& event) {
    return {{"type", "event"},
            {"name", to_utf8(event.name.value_or(u""))},
            {"handles", event.handle_count},
            {"signaled", event.signaled}};
}

Json objects_json(Device& device) {
    Json list = Json::array();
    for (const auto& event : device.objects.named_events()) {
        list.push_back(event_json(*event));
    }
    return list;
}

Json windows_json(Device& device) {
    Json list = Json::array();
    auto snapshots = snapshot_top_level_windows(device);
    // Walked backwards, so the last snapshot taken comes first in the list.
    for (auto snapshot = snapshots.rbegin(); snapshot != snapshots.rend(); ++snapshot) {
        list.push_back(window_json(*snapshot));
    }
    return list;
}

// The entries after `after`, one a line, at most log_page_entries of them: a reader that wants
// more asks again after the last one it got.
std::string log_lines(Device& device, std::uint64_t after) {
    std::string text;
    std::size_t count = 0;
    device.log.for_each_after(after, [&text, &count](const Json& entry) {
        text += json_text(entry);
        text += '\n';
        // Returning false ends the walk. The entry is added before it is counted, so a limit of 3
        // would go on after the first and second entries and stop after the third, with three
        // lines in the text.
        return ++count < protocol::log_page_entries;
    });
    return text;
}

// Takes three forms of filter: an empty one accepts any entry, a bare key asks only that the field
// exists, and "key=value" also compares the field's value.
bool matches_field(const Json& entry, const std::string& filter) {
    if (filter.empty()) {
        return true;
    }
    auto equals = filter.find('=');
    if (equals == std::string::npos) {
        return entry.contains(filter);
    }
    // Split at the first equals sign, so a value may hold more of them: "path=a=b" looks for "a=b"
    // in the field "path".
    std::string key = filter.substr(0, equals);
    std::string value = filter.substr(equals + 1);
    // Must come before the field is read: the entry is const, so indexing it cannot add a missing
    // key and needs the key to be there.
    if (!entry.contains(key)) {
        return false;
    }
    const Json& field = entry[key];
    // Strings are compared without their JSON quotes, other values by their JSON text: "pid=42"
    // matches the number 42, and "signaled=true" matches a boolean.
    return field.is_string() ? field.get<std::string>() == value : json_text(field) == value;
}

} // namespace

Outcome<protocol::QueryRequest> handle(Device& device, Client&,
                                       const protocol::QueryRequest& request) {
    using Reply = protocol::QueryRequest::Reply;
    switch (request.what) {
        case protocol::QueryTopic::Status:
            return Reply{json_text(status_json(device))};
        case protocol::QueryTopic::Processes: {
            Json list = Json::array();
            for (const auto& [pid, process] : device.processes.all()) {
                list.push_back(process_json(process));
            }
            return Reply{json_text(list)};
        }
        case protocol::QueryTopic::Objects:
            return Reply{json_text(objects_json(device))};
        case protocol::QueryTopic::Windows:
            return Reply{json_text(windows_json(device))};
        case protocol::QueryTopic::Log:
            return Reply{log_lines(device, request.after_sequence)};
    }
    return Refusal{"unknown query"};
}

Outcome<protocol::WaitForRequest> handle(Device& device, Client&,
                                         const protocol::WaitForRequest& request) {
    using Reply = protocol::WaitForRequest::Reply;
    std::function<std::optional<Reply>()> check;
    WaitScope scope = WaitScope::AnyChange;
    switch (request.target) {
        case protocol::WaitTarget::ProcessExit: {
            // An unknown pid fails at once instead of using up the timeout. A process that has
            // ended but still has its record passes, and the first look then finds it ended.
            if (device.processes.find(request.pid) == nullptr) {
                return Reply{false, "",
                             "no process " + std::to_string(request.pid) + " on the device"};
            }
            pid_t pid = request.pid;
            check = [&device, pid]() -> std::optional<Reply> {
                // Looked up by pid on each look and not kept as a pointer. If the record goes away
                // during the wait, the check finds nothing more and the timeout answers.
                ProcessRecord* process = device.processes.find(pid);
                if (process == nullptr || !process->ended) {
                    return std::nullopt;
                }
                return Reply{true, json_text(process_json(*process)), ""};
            };
            scope = WaitScope::LogEntries; // a process's end is recorded in the log
            break;
        }
        case protocol::WaitTarget::Window: {
            std::u16string pattern = to_utf16(request.pattern);
            // The first look goes through every window; each later one only through the windows
            // made or changed since the one before, and through all of them again only once one
            // of those matches, to answer with the topmost match.
            auto looked_up_to = std::make_shared<std::optional<std::uint64_t>>();
            check = [&device, pattern, looked_up_to]() -> std::optional<Reply> {
                // True on the first look, when no position has been stored yet, which forces the
                // full search below.
                bool changed_match = !*looked_up_to;
                if (*looked_up_to) {
                    device.windows.for_each_changed_after(
                        **looked_up_to, [&](const Window& window) {
                            // Only a top-level window that is not being destroyed counts. Its text
                            // must equal the pattern exactly, while its class name may differ in
                            // case.
                            changed_match = changed_match ||
                                            (window.parent == 0 && !window.destroying &&
                                             (window.text == pattern ||
                                              equal_ignoring_case(pattern, window.class_name)));
                        });
                }
                *looked_up_to = device.windows.changes();
                if (!changed_match) {
                    return std::nullopt;
                }
                // The second search runs only when the first finds nothing, so a match of the
                // first kind wins even if a window of the second kind lies above it.
                WindowHandle found = device.windows.find_top_level(pattern, std::nullopt);
                if (found == 0) {
                    found = device.windows.find_top_level(std::nullopt, pattern);
                }
                if (found == 0) {
                    return std::nullopt;
                }
                return Reply{
                    true,
                    json_text(window_json(snapshot_window(device, *device.windows.inspect(found)))),
                    ""};
            };
            break;
        }
        case protocol::WaitTarget::LogEvent: {
            std::string event = request.pattern;
            std::string filter = request.field_filter;
            // Each look reads only the entries logged since the one before.
            auto looked_up_to = std::make_shared<std::uint64_t>(request.after_sequence);
            check = [&device, event, filter, looked_up_to]() -> std::optional<Reply> {
                std::optional<Reply> found;
                // The position moves with every entry read, matching or not, and the walk stops at
                // the first match. The answer is thus the earliest match after the requested
                // sequence number, even one logged before this wait began.
                device.log.for_each_after(*looked_up_to, [&](const Json& entry) {
                    *looked_up_to = entry["seq"].get<std::uint64_t>();
                    if ((event == "*" || entry["event"] == event) && matches_field(entry, filter)) {
                        found = Reply{true, json_text(entry), ""};
                    }
                    return !found;
                });
                return found;
            };
            scope = WaitScope::LogEntries; // only a new entry can satisfy it
            break;
        }
        case protocol::WaitTarget::NamedObject: {
            std::u16string name = to_utf16(request.pattern);
            std::string filter = request.field_filter;
            // The name is looked up on each look, so a wait may begin before the event exists.
            // With an empty filter its existence is enough; with "signaled=true" the wait goes on
            // until a look finds it signaled.
            check = [&device, name, filter]() -> std::optional<Reply> {
                auto event = device.objects.find_named(name);
                if (event == nullptr) {
                    return std::nullopt;
                }
                Json object = event_json(*event);
                if (!matches_field(object, filter)) {
                    return std::nullopt;
                }
                return Reply{true, json_text(object), ""};
            };
            break;
        }
        case protocol::WaitTarget::Idle:
            // Looked at after every change: whatever a program does, its wait is a change.
            check = [&device]() -> std::optional<Reply> {
                if (!device_is_idle(device)) {
                    return std::nullopt;
                }
                return Reply{true, "{\"idle\":true}", ""};
            };
            break;
        default:
            return Refusal{"unknown wait"};
    }
    // Running out of time is a normal reply that carries an error text, unlike an unknown target,
    // which is refused.
    auto timed_out = [] { return Reply{false, "", "timed out"}; };
    return answer_when<Reply>(
        check, Timeout<Reply>{Clock::now() + Milliseconds(request.timeout_ms), timed_out}, scope);
}

} // namespace device::server
