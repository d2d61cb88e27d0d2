// Starting programs.
#include "handlers.h"

namespace device::server {

Outcome<protocol::StartProcessRequest> handle(Device& device, Client& client,
                                              const protocol::StartProcessRequest& request) {
    // The caller's pid goes along with the path and parameters. The reply holds either an error
    // code and 0, or 0 and the started value.
    auto started = device.start_program(request.path, request.parameters, client.pid);
    if (!started) {
        return protocol::StartProcessRequest::Reply{started.failure().code, 0};
    }
    return protocol::StartProcessRequest::Reply{0, *started};
}

} // namespace device::server
