/*
 * Copies the device's live records into plain protocol values, so that a reply holds its own data
 * and no reference to a record that may change later. A named object is first turned into its
 * snapshot, and filters are then matched against that snapshot, not against the event itself.
 */
#include "state_snapshots.h"

#include "../../common/text.h"

#include <chrono>
#include <unistd.h>
#include <utility>

namespace device::server {

protocol::DeviceStatus device_status(const Device& device) {
    const auto& display = device.settings().display;
    protocol::DeviceStatus status;
    status.root = device.settings().layout.root.string();
    status.server_pid = getpid();
    status.display = {display.name, display.landscape,      display.width,          display.height,
                      display.dpi,  display.taskbar_height, display.menu_bar_height};
    // A shell pid of 0 means there is no shell, and the status field is then left as it was made.
    if (device.shell_pid() != 0) {
        status.shell_pid = device.shell_pid();
    }
    status.uptime_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - device.started())
            .count();
    return status;
}

protocol::ProcessSnapshot snapshot_process(const ProcessRecord& process) {
    return {process.pid,       process.path,   process.command_line, process.ended,
            process.exit_code, process.parent, process.signal};
}

// An event without a name gets an empty one.
protocol::NamedObjectSnapshot snapshot_object(const Event& event) {
    return {event.name.value_or(u""), event.handle_count, event.signaled};
}

bool object_matches(const protocol::NamedObjectSnapshot& object, std::string_view filter) {
    if (filter.empty()) {
        return true;
    }
    const std::pair<std::string_view, std::string> fields[] = {
        {"type", "event"},
        {"name", to_utf8(object.name)},
        {"handles", std::to_string(object.handles)},
        {"signaled", object.signaled ? "true" : "false"}};
    // Only the first "=" splits, so "name=a=b" asks for the name "a=b". "handles=2" needs a count
    // of exactly 2, while "handles" alone matches every object, since all four keys are always
    // there.
    auto equals = filter.find('=');
    for (const auto& [key, value] : fields) {
        if (equals == std::string_view::npos
                ? key == filter
                : key == filter.substr(0, equals) && value == filter.substr(equals + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace device::server
