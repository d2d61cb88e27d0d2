// The device tool's requests: what it shows of the device, and what it does to it from outside.
#include "handlers.h"
#include "message_boxes.h"
#include "stylus_input.h"
#include "window_snapshot.h"

#include "../common/text.h"
#include "../include/device_constants.h"

#include <csignal>
#include <unistd.h>

namespace device::server {

namespace {

// The exit_code and parent keys are present in each object, null when there is no value, while
// signal is added only when the record holds one. A reader must therefore test for the signal key
// before using it.
Json process_json(const ProcessRecord& process) {
    Json json;
    json["pid"] = process.pid;
    json["path"] = to_utf8(process.path);
    json["cmdline"] = to_utf8(process.command_line);
    json["state"] = process.ended ? "ended" : "running";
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
    // A shell pid of 0 means that no shell is running, and the tool gets null for it instead of a
    // number that looks like a pid.
    json["shell_pid"] = device.shell_pid() != 0 ? Json(device.shell_pid()) : Json(nullptr);
    return json;
}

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

// Walks top_level() from its end to its start, so the last window in that order comes first in the
// list, the same direction in which answer_message_box looks for a box. A handle that find() does
// not know is left out.
Json windows_json(Device& device) {
    Json list = Json::array();
    auto order = device.windows.top_level();
    for (auto position = order.rbegin(); position != order.rend(); ++position) {
        if (const Window* window = device.windows.find(*position)) {
            list.push_back(window_json(snapshot_window(device, *window)));
        }
    }
    return list;
}

// Gives one JSON object per line, not a JSON array as the other lists do. The comparison is
// strict: with after at 40, the entry with seq 40 is left out and 41 is the first that can appear,
// so a caller can pass the last number it has seen.
std::string log_lines(Device& device, std::uint64_t after) {
    std::string text;
    for (const auto& entry : device.log.entries()) {
        if (entry["seq"].get<std::uint64_t>() > after) {
            text += entry.dump();
            text += '\n';
        }
    }
    return text;
}

// Tests one entry against a filter of three forms: empty accepts everything, a bare key asks only
// that the key exists, and key=value compares the value. The waits for log events and for named
// objects share it.
bool matches_field(const Json& entry, const std::string& filter) {
    if (filter.empty()) {
        return true;
    }
    // The split is at the first equals sign, so the value may contain more of them: "text=a=b"
    // gives the key "text" and the value "a=b".
    auto equals = filter.find('=');
    if (equals == std::string::npos) {
        return entry.contains(filter);
    }
    std::string key = filter.substr(0, equals);
    std::string value = filter.substr(equals + 1);
    if (!entry.contains(key)) {
        return false;
    }
    const Json& field = entry[key];
    // A string is compared without its JSON quotes and anything else by its JSON text, so
    // "signaled=true" matches the boolean and "handles=2" matches the number 2. A field holding
    // null is matched by "null".
    return field.is_string() ? field.get<std::string>() == value : field.dump() == value;
}

} // namespace

// Each topic is answered at once, with text the tool reads as JSON or, for the log, as JSON lines.
// The after_sequence field matters only to the log.
Outcome<protocol::QueryRequest> handle(Device& device, Client&,
                                       const protocol::QueryRequest& request) {
    using Reply = protocol::QueryRequest::Reply;
    switch (request.what) {
        case protocol::QueryTopic::Status:
            return Reply{status_json(device).dump()};
        case protocol::QueryTopic::Processes: {
            Json list = Json::array();
            for (const auto& [pid, process] : device.processes.all()) {
                list.push_back(process_json(process));
            }
            return Reply{list.dump()};
        }
        case protocol::QueryTopic::Objects:
            return Reply{objects_json(device).dump()};
        case protocol::QueryTopic::Windows:
            return Reply{windows_json(device).dump()};
        case protocol::QueryTopic::Log:
            return Reply{log_lines(device, request.after_sequence)};
    }
    // Reached when the number sent by the client is none of the topics above. A refusal is no
    // reply: the dispatcher disconnects the client.
    return Refusal{"unknown query"};
}

Outcome<protocol::SignalEventRequest> handle(Device& device, Client&,
                                             const protocol::SignalEventRequest& request) {
    auto event = device.objects.find_named(request.name);
    if (event == nullptr) {
        return protocol::SignalEventRequest::Reply{ERROR_FILE_NOT_FOUND};
    }
    // Setting the flag is all that happens here. A NamedObject wait with the filter
    // "signaled=true" sees it when its check next runs, because event_json reads the same flag.
    event->signaled = true;
    return protocol::SignalEventRequest::Reply{0};
}

// Turns the target into a check that gives nothing until the awaited thing is there, then leaves
// the waiting to answer_when. The checks run after this handler has returned and the request is
// gone, so they capture copies of its fields; only the device is held by reference and must
// outlive the wait.
Outcome<protocol::WaitForRequest> handle(Device& device, Client&,
                                         const protocol::WaitForRequest& request) {
    using Reply = protocol::WaitForRequest::Reply;
    std::function<std::optional<Reply>()> check;
    switch (request.target) {
        case protocol::WaitTarget::ProcessExit: {
            // An unknown pid is answered straight away, since waiting could only end in the
            // timeout. A process that has ended but still has its record passes this test and
            // satisfies the check.
            if (device.processes.find(request.pid) == nullptr) {
                return Reply{false, "",
                             "no process " + std::to_string(request.pid) + " on the device"};
            }
            pid_t pid = request.pid;
            check = [&device, pid]() -> std::optional<Reply> {
                ProcessRecord* process = device.processes.find(pid);
                // The record is looked up anew on each check, because a pointer kept from the
                // first lookup could go stale. A record that has disappeared counts as not ended,
                // so such a wait runs until its timeout.
                if (process == nullptr || !process->ended) {
                    return std::nullopt;
                }
                return Reply{true, process_json(*process).dump(), ""};
            };
            break;
        }
        case protocol::WaitTarget::Window: {
            std::u16string pattern = to_utf16(request.pattern);
            check = [&device, pattern]() -> std::optional<Reply> {
                // The pattern is tried as the first search argument alone and, only if that finds
                // nothing, as the second alone. A match on the first therefore wins even when
                // another window matches on the second.
                WindowHandle found = device.windows.find_top_level(pattern, std::nullopt);
                if (found == 0) {
                    found = device.windows.find_top_level(std::nullopt, pattern);
                }
                if (found == 0) {
                    return std::nullopt;
                }
                return Reply{
                    true, window_json(snapshot_window(device, *device.windows.find(found))).dump(),
                    ""};
            };
            break;
        }
        case protocol::WaitTarget::LogEvent: {
            std::string event = request.pattern;
            std::string filter = request.field_filter;
            std::uint64_t after = request.after_sequence;
            // Searches the log from its start on each run and takes the first match, so an event
            // logged before the request counts too if its number is above after. An event name of
            // "*" accepts all names, and the field filter must hold as well.
            check = [&device, event, filter, after]() -> std::optional<Reply> {
                for (const auto& entry : device.log.entries()) {
                    if (entry["seq"].get<std::uint64_t>() > after &&
                        (event == "*" || entry["event"] == event) && matches_field(entry, filter)) {
                        return Reply{true, entry.dump(), ""};
                    }
                }
                return std::nullopt;
            };
            break;
        }
        case protocol::WaitTarget::NamedObject: {
            std::u16string name = to_utf16(request.pattern);
            std::string filter = request.field_filter;
            // With an empty filter it is enough that the object exists. Otherwise the filter is
            // tested on the JSON that event_json builds, so it can only name the keys type, name,
            // handles and signaled.
            check = [&device, name, filter]() -> std::optional<Reply> {
                auto event = device.objects.find_named(name);
                if (event == nullptr) {
                    return std::nullopt;
                }
                Json object = event_json(*event);
                if (!matches_field(object, filter)) {
                    return std::nullopt;
                }
                return Reply{true, object.dump(), ""};
            };
            break;
        }
        // Returning here keeps an empty check from reaching answer_when, where calling it would
        // throw.
        default:
            return Refusal{"unknown wait"};
    }
    // Running out of time is an ordinary reply with false and a message, so the client stays
    // connected, unlike after a refusal.
    auto timed_out = [] { return Reply{false, "", "timed out"}; };
    return answer_when<Reply>(
        check, Timeout<Reply>{Clock::now() + Milliseconds(request.timeout_ms), timed_out});
}

Outcome<protocol::StylusRequest> handle(Device& device, Client&,
                                        const protocol::StylusRequest& request) {
    const auto& display = device.settings().display;
    // Valid points run from 0 to one less than the size: on a display 240 wide, x = 239 is the
    // last column and 240 is refused. The test comes before apply_stylus, so a refused point has
    // no effect.
    if (request.x < 0 || request.y < 0 || request.x >= display.width ||
        request.y >= display.height) {
        return protocol::StylusRequest::Reply{"the point is off the screen"};
    }
    // The answer waits until the program that got the stylus has dealt with it, so that what
    // the tool looks at next shows its effect; a program that takes too long is not waited for.
    StylusDelivery delivery = apply_stylus(device, request.action, request.x, request.y);
    using Reply = protocol::StylusRequest::Reply;
    // The delivery is copied into the check, which asks about this one stylus action. After five
    // seconds the reply is the same empty string as on success, so the tool cannot tell a settled
    // input from one that took too long.
    return answer_when<Reply>(
        [&device, delivery]() -> std::optional<Reply> {
            if (!stylus_input_settled(device, delivery)) {
                return std::nullopt;
            }
            return Reply{""};
        },
        Timeout<Reply>{Clock::now() + std::chrono::seconds(5), [] { return Reply{""}; }});
}

Outcome<protocol::AnswerRequest> handle(Device& device, Client&,
                                        const protocol::AnswerRequest& request) {
    // This only records the answer in the box's state; the box closes later, when
    // take_message_box_answer collects it. An empty string in the reply means that a box accepted
    // the answer.
    auto answered = answer_message_box(device, request.answer);
    return protocol::AnswerRequest::Reply{answered ? "" : answered.failure().message};
}

Outcome<protocol::ToolSendRequest> handle(Device& device, Client&,
                                          const protocol::ToolSendRequest& request) {
    using Reply = protocol::ToolSendRequest::Reply;
    if (device.windows.find(request.window) == nullptr) {
        return Reply{0, "no such window"};
    }
    // The completion callback and the wait share this slot. It is on the heap because either may
    // run after the handler has returned, and it stays empty until the callback has run, even if
    // that happens inside send_message itself.
    auto reply = std::make_shared<std::optional<Reply>>();
    device.send_message(request.window, request.message, request.wparam, request.lparam, {},
                        [reply](std::optional<protocol::ProcedureResult> result) {
                            *reply = result ? Reply{result->result, ""}
                                            : Reply{0, "the window's procedure did not answer"};
                        });
    // No timeout is given, so the tool waits until the callback runs. A callback without a result
    // also fills the slot, with an error text, and so ends the wait.
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::ShellCommandRequest> handle(Device& device, Client&,
                                              const protocol::ShellCommandRequest& request) {
    using Reply = protocol::ShellCommandRequest::Reply;
    pid_t shell = device.shell_pid();
    if (request.command == protocol::ShellCommand::Start) {
        // Only one shell is tracked, by a single pid, so a second start is refused before a
        // program is launched.
        if (shell != 0) {
            return Reply{"the shell is already running"};
        }
        auto started = device.start_program(shell_program_path, std::nullopt, std::nullopt);
        if (!started) {
            return Reply{started.failure().message};
        }
        // The pid must be stored after a successful start: the stop and restart commands find the
        // shell by it, and without it a second start would be let through.
        device.set_shell_pid(*started);
        return Reply{""};
    }
    if (shell == 0) {
        return Reply{"the shell is not running"};
    }
    protocol::MessageRecord message;
    // Start has been dealt with above, so anything that is not Stop becomes a taskbar restart.
    message.message = request.command == protocol::ShellCommand::Stop
                          ? protocol::shell_message_stop
                          : protocol::shell_message_restart_taskbar;
    // The message is only put in the shell's queue. The empty reply says that it was posted, not
    // that the shell has acted on it.
    device.queues.post(shell, message);
    return Reply{""};
}

Outcome<protocol::ToolStartRequest> handle(Device& device, Client&,
                                           const protocol::ToolStartRequest& request) {
    // The reply carries either the new pid with an empty text, or 0 with the reason. It is sent
    // once the program is started and does not wait for it to open a window.
    auto started = device.start_program(request.path, request.parameters, std::nullopt);
    if (!started) {
        return protocol::ToolStartRequest::Reply{0, started.failure().message};
    }
    return protocol::ToolStartRequest::Reply{*started, ""};
}

Outcome<protocol::ToolFaultRequest> handle(Device& device, Client&,
                                           const protocol::ToolFaultRequest& request) {
    switch (request.what) {
        case protocol::Fault::MenuBar:
            // The count replaces what was left of an earlier one and is not added to it, so a
            // count of 0 turns the fault off.
            device.failing_menu_bars = request.count;
            break;
    }
    return protocol::ToolFaultRequest::Reply{""};
}

Outcome<protocol::ShutdownRequest> handle(Device& device, Client&,
                                          const protocol::ShutdownRequest&) {
    device.shutting_down = true;
    // SIGKILL cannot be caught or ignored, so no program can hold up the shutdown. The handler
    // does not wait for the processes to end before it replies.
    for (pid_t pid : device.processes.running()) {
        kill(pid, SIGKILL);
    }
    return protocol::ShutdownRequest::Reply{};
}

} // namespace device::server
