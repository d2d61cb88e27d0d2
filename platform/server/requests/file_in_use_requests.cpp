// Whether a device file is in use by a running program: asked by programs before they delete,
// move or write a file, and by the device tool before it pushes one.
#include "handlers.h"

#include "../core/files_in_use.h"

namespace device::server {

Outcome<protocol::FileInUseRequest> handle(Device& device, Client&,
                                           const protocol::FileInUseRequest& request) {
    return protocol::FileInUseRequest::Reply{
        file_in_use(device.processes, device.settings().layout.file_system(), request.path)};
}

} // namespace device::server
