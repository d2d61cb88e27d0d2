// A connection's greeting, the screen's metrics and a program's log events.
#include "handlers.h"

#include <cstdio>
#include <string>

namespace device::server {

namespace {

// A protocol version as the trace shows it: in hexadecimal.
std::string version_text(std::uint32_t version) {
    // The longest result, "0x" with eight hex digits and the terminator, takes 11 bytes; 26 comes
    // out as "0x1a".
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", version);
    return text;
}

} // namespace

// Checks the version before the role, so a peer that differs in both hears about the version. Each
// peer that is accepted learns the device's root; only a program also gets its pid, module path
// and command line, taken from the process record of the pid its connection carries, not from the
// request.
Outcome<protocol::HelloRequest> handle(Device& device, Client& client,
                                       const protocol::HelloRequest& request) {
    if (request.version != protocol::protocol_version()) {
        return Refusal{"the peer speaks protocol version " + version_text(request.version) +
                       ", the device speaks version " + version_text(protocol::protocol_version())};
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

// Reads the settings at each call, so nothing about the display is kept between requests.
Outcome<protocol::ScreenInfoRequest> handle(Device& device, Client&,
                                            const protocol::ScreenInfoRequest&) {
    const auto& display = device.settings().display;
    return protocol::ScreenInfoRequest::Reply{display.width, display.height, display.dpi,
                                              display.taskbar_height, display.menu_bar_height};
}

// Details that cannot be read refuse the request with the reader's own message, and nothing is
// logged. The pid is put in after the details are read, so the connection's pid replaces one the
// program may have sent under that name.
Outcome<protocol::ProgramLogRequest> handle(Device& device, Client& client,
                                            const protocol::ProgramLogRequest& request) {
    auto fields = read_program_event(request.event, request.details);
    if (!fields) {
        return Refusal{fields.failure().message};
    }
    (*fields)["pid"] = client.pid;
    device.log.record_program_event(request.event, std::move(*fields));
    return protocol::ProgramLogRequest::Reply{};
}

} // namespace device::server
