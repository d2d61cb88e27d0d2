// A connection's greeting, the screen's metrics and a program's log events.
#include "handlers.h"

#include "../../common/text.h"

namespace device::server {

Outcome<protocol::HelloRequest> handle(Device& device, Client& client,
                                       const protocol::HelloRequest& request) {
    if (request.version != protocol::protocol_version) {
        return Refusal{"the peer speaks another protocol version"};
    }
    if (request.role != client.role) {
        return Refusal{"the peer is not what it says it is"};
    }
    client.greeted = true;
    protocol::HelloRequest::Reply reply;
    reply.root = device.settings().layout.root.string();
    if (client.role == protocol::PeerRole::Program) {
        const ProcessRecord* process = device.processes.find(client.pid);
        if (process == nullptr) {
            return Refusal{"no such process"};
        }
        reply.pid = client.pid;
        reply.module_path = process->path;
        reply.command_line = process->command_line;
    }
    return reply;
}

Outcome<protocol::ScreenInfoRequest> handle(Device& device, Client&,
                                            const protocol::ScreenInfoRequest&) {
    const auto& display = device.settings().display;
    return protocol::ScreenInfoRequest::Reply{display.width, display.height, display.dpi,
                                              display.taskbar_height, display.menu_bar_height};
}

Outcome<protocol::ProgramLogRequest> handle(Device& device, Client& client,
                                            const protocol::ProgramLogRequest& request) {
    if (request.event.empty()) {
        return Refusal{"an event has a name"};
    }
    if (request.event.size() + request.details.size() > maximum_program_event_size) {
        return Refusal{"the event is larger than " +
                       std::to_string(maximum_program_event_size >> 10) + " KiB"};
    }
    if (!is_utf8(request.event)) {
        return Refusal{"the event's name is not UTF-8"};
    }
    bool too_deep = false;
    auto watch_depth = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        too_deep = too_deep || (opens && depth >= maximum_field_nesting);
        return !too_deep;
    };
    Json fields = Json::parse(request.details, watch_depth, false);
    if (too_deep) {
        return Refusal{"the event's fields nest deeper than " +
                       std::to_string(maximum_field_nesting)};
    }
    if (fields.is_discarded() || !fields.is_object()) {
        return Refusal{"event fields must be a JSON object"};
    }
    fields["pid"] = client.pid;
    device.log.record(request.event, std::move(fields));
    return protocol::ProgramLogRequest::Reply{};
}

} // namespace device::server
