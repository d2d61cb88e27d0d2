// The device tool's waits: each answers once what it waits for holds, or with "timed out" at its
// deadline.
#include "handlers.h"
#include "state_snapshots.h"

#include "../core/device_idle.h"

#include "../../common/text.h"
#include "../window_manager/snapshot_window.h"

#include <algorithm>
#include <memory>

namespace device::server {

namespace {

// Waits for `check` to give the reply, for at most timeout_ms; after that the reply is one with
// nothing found and "timed out" for its error.
template <typename Request>
Outcome<Request> answer_within(std::function<std::optional<typename Request::Reply>()> check,
                               const Request& request, WaitScope scope = WaitScope::AnyChange) {
    using Reply = typename Request::Reply;
    auto timed_out = [] {
        Reply reply;
        reply.error = "timed out";
        return reply;
    };
    return answer_when<Reply>(
        std::move(check),
        Timeout<Reply>{Clock::now() + Milliseconds(request.timeout_ms), timed_out}, scope);
}

// Whether the log entry carries what `filter` asks for: a field by its name ("key"), or a field
// of that value ("key=value"; a string as it is, anything else as its JSON text).
bool entry_matches(const Json& entry, const std::string& filter) {
    if (filter.empty()) {
        return true;
    }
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
    return field.is_string() ? field.get<std::string>() == value : json_text(field) == value;
}

// Whether the window's program has come to a wait since it brought the window up: whatever it
// does to show it (making it, showing it, bringing it to the front) is done by then. A program
// inside the CreateWindow of a window has not made it yet.
bool owner_has_settled(const Device& device, const Window& window) {
    const Client* owner = window.owner_pid != 0 ? device.client_of(window.owner_pid) : nullptr;
    if (owner == nullptr) {
        return true;
    }
    bool creating = std::any_of(owner->stack.begin(), owner->stack.end(), [](const auto& frame) {
        const auto* wait = std::get_if<PendingWait>(&frame);
        return wait != nullptr && wait->request == protocol::RequestId::CreateWindow;
    });
    return owner->is_waiting() && owner->incoming_calls.empty() && !creating;
}

// A top-level window shows once it is visible, its program has settled, and no activation is
// under way: the window a person sees come up is then the active one, as far as it is going to
// be.
bool window_shows(const Device& device, const Window& window) {
    return window.visible() && !window.destroying && device.activations_under_way == 0 &&
           owner_has_settled(device, window);
}

// The topmost top-level window that shows with the class `pattern`, or else with that text.
const Window* topmost_showing(const Device& device, const std::u16string& pattern) {
    auto order = device.windows.top_level();
    for (bool by_class : {true, false}) {
        for (auto place = order.rbegin(); place != order.rend(); ++place) {
            const Window* window = device.windows.inspect(*place);
            if (window != nullptr && window_shows(device, *window) &&
                (by_class ? equal_ignoring_case(pattern, window->class_name)
                          : window->text == pattern)) {
                return window;
            }
        }
    }
    return nullptr;
}

} // namespace

Outcome<protocol::WaitForExitRequest> handle(Device& device, Client&,
                                             const protocol::WaitForExitRequest& request) {
    using Reply = protocol::WaitForExitRequest::Reply;
    if (device.processes.find(request.pid) == nullptr) {
        return Reply{std::nullopt, "no process " + std::to_string(request.pid) + " on the device"};
    }
    pid_t pid = request.pid;
    auto check = [&device, pid]() -> std::optional<Reply> {
        ProcessRecord* process = device.processes.find(pid);
        if (process == nullptr || !process->ended) {
            return std::nullopt;
        }
        return Reply{snapshot_process(*process), ""};
    };
    // A process's end is recorded in the log.
    return answer_within<protocol::WaitForExitRequest>(check, request, WaitScope::LogEntries);
}

Outcome<protocol::WaitForWindowRequest> handle(Device& device, Client&,
                                               const protocol::WaitForWindowRequest& request) {
    using Reply = protocol::WaitForWindowRequest::Reply;
    std::u16string pattern = request.class_or_text;
    // The first look goes through every window; each later one only through the windows made or
    // changed since the one before, and through all of them again once one of those matches, to
    // answer with the topmost match. A match that does not show yet is looked for again at every
    // change: its activation ending changes no window.
    auto looked_up_to = std::make_shared<std::optional<std::uint64_t>>();
    auto match_exists = std::make_shared<bool>(false);
    auto check = [&device, pattern, looked_up_to, match_exists]() -> std::optional<Reply> {
        bool changed_match = !*looked_up_to || *match_exists;
        if (*looked_up_to && !changed_match) {
            device.windows.for_each_changed_after(**looked_up_to, [&](const Window& window) {
                changed_match =
                    changed_match ||
                    (window.parent == 0 && !window.destroying &&
                     (window.text == pattern || equal_ignoring_case(pattern, window.class_name)));
            });
        }
        *looked_up_to = device.windows.changes();
        if (!changed_match) {
            return std::nullopt;
        }
        WindowHandle found = device.windows.find_top_level(pattern, std::nullopt);
        if (found == 0) {
            found = device.windows.find_top_level(std::nullopt, pattern);
        }
        *match_exists = found != 0;
        const Window* window = found != 0 ? topmost_showing(device, pattern) : nullptr;
        if (window == nullptr) {
            return std::nullopt;
        }
        return Reply{snapshot_window(device, *window), ""};
    };
    return answer_within<protocol::WaitForWindowRequest>(check, request);
}

Outcome<protocol::WaitForLogRequest> handle(Device& device, Client&,
                                            const protocol::WaitForLogRequest& request) {
    using Reply = protocol::WaitForLogRequest::Reply;
    std::string event = request.event;
    std::string filter = request.field_filter;
    // Each look reads only the entries logged since the one before.
    auto looked_up_to = std::make_shared<std::uint64_t>(request.after_sequence);
    auto check = [&device, event, filter, looked_up_to]() -> std::optional<Reply> {
        std::optional<Reply> found;
        device.log.for_each_after(*looked_up_to, [&](const Json& entry) {
            *looked_up_to = entry["seq"].get<std::uint64_t>();
            if ((event == "*" || entry["event"] == event) && entry_matches(entry, filter)) {
                found = Reply{json_text(entry), ""};
            }
            return !found;
        });
        return found;
    };
    // Only a new entry can satisfy it.
    return answer_within<protocol::WaitForLogRequest>(check, request, WaitScope::LogEntries);
}

Outcome<protocol::WaitForObjectRequest> handle(Device& device, Client&,
                                               const protocol::WaitForObjectRequest& request) {
    using Reply = protocol::WaitForObjectRequest::Reply;
    std::u16string name = request.name;
    std::string filter = request.field_filter;
    auto check = [&device, name, filter]() -> std::optional<Reply> {
        auto event = device.objects.find_named(name);
        if (event == nullptr) {
            return std::nullopt;
        }
        auto object = snapshot_object(*event);
        if (!object_matches(object, filter)) {
            return std::nullopt;
        }
        return Reply{std::move(object), ""};
    };
    return answer_within<protocol::WaitForObjectRequest>(check, request);
}

Outcome<protocol::WaitForIdleRequest> handle(Device& device, Client&,
                                             const protocol::WaitForIdleRequest& request) {
    using Reply = protocol::WaitForIdleRequest::Reply;
    // Looked at after every change: whatever a program does, its wait is a change.
    auto check = [&device]() -> std::optional<Reply> {
        if (!device_is_idle(device)) {
            return std::nullopt;
        }
        return Reply{true, ""};
    };
    return answer_within<protocol::WaitForIdleRequest>(check, request);
}

} // namespace device::server
