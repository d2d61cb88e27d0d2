// Joining the device and leaving it.
#include "handlers.h"

#include <unistd.h>

namespace device::server {

Outcome<protocol::HelloRequest> handle(Device& device, Client& client,
                                       const protocol::HelloRequest& request) {
    if (request.version != protocol::protocol_version) {
        return Refusal{"the peer speaks another protocol version"};
    }
    // The role in the message is only compared with the one the server already holds for this
    // client; it never sets it.
    if (request.role != client.role) {
        return Refusal{"the peer is not what it says it is"};
    }
    client.greeted = true;
    protocol::HelloRequest::Reply reply;
    reply.root = device.settings().layout.root.string();
    // Only a program gets a pid, path and command line, and it must have a process record. Any
    // other peer is told just the root.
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

Outcome<protocol::ExitProcessRequest> handle(Device& device, Client& client,
                                             const protocol::ExitProcessRequest& request) {
    // Only notes the code; nothing here ends the process. A client without a process record gets
    // the same empty reply.
    if (ProcessRecord* process = device.processes.find(client.pid)) {
        process->reported_exit_code = request.exit_code;
    }
    return protocol::ExitProcessRequest::Reply{};
}

Outcome<protocol::ProgramLogRequest> handle(Device& device, Client& client,
                                            const protocol::ProgramLogRequest& request) {
    if (request.event.empty()) {
        return Refusal{"an event has a name"};
    }
    // With exceptions turned off, malformed text yields a discarded value instead of a throw,
    // which the next check turns into a refusal.
    Json fields = Json::parse(request.details, nullptr, false);
    if (fields.is_discarded() || !fields.is_object()) {
        return Refusal{"event fields must be a JSON object"};
    }
    // Set after parsing, so it replaces any pid the program put among its own fields.
    fields["pid"] = client.pid;
    device.log.record(request.event, std::move(fields));
    return protocol::ProgramLogRequest::Reply{};
}

} // namespace device::server
