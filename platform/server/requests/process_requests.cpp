// Requests that start and end device programs.
#include "handlers.h"

namespace device::server {

// Starting a program hands the caller's pid to start_program and answers with the new pid or the
// failure's code; reporting an exit only notes the code in the caller's process record and ends
// nothing here.
Outcome<protocol::StartProcessRequest> handle(Device& device, Client& client,
                                              const protocol::StartProcessRequest& request) {
    auto started = device.start_program(request.path, request.parameters, client.pid);
    if (!started) {
        return protocol::StartProcessRequest::Reply{started.failure().code, 0};
    }
    return protocol::StartProcessRequest::Reply{0, *started};
}

Outcome<protocol::ExitProcessRequest> handle(Device& device, Client& client,
                                             const protocol::ExitProcessRequest& request) {
    // A caller with no process record is passed over and still gets its reply.
    if (ProcessRecord* process = device.processes.find(client.pid)) {
        process->reported_exit_code = request.exit_code;
    }
    return protocol::ExitProcessRequest::Reply{};
}

} // namespace device::server
