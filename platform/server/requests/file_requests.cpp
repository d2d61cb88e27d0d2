// How the device's storage takes a file opened for writing: as it is, or failing as the device
// tool's fault asked.
#include "handlers.h"

#include "../../common/text.h"

namespace device::server {

Outcome<protocol::OpenForWritingRequest> handle(Device& device, Client& client,
                                                const protocol::OpenForWritingRequest& request) {
    using protocol::FileWriteState;
    if (device.faults.failing_file_writes == 0) {
        return protocol::OpenForWritingRequest::Reply{FileWriteState::Writable};
    }
    --device.faults.failing_file_writes;
    FileWriteState state = device.faults.file_write_failure;
    // A stalled write is logged by the program when it stalls, after its first bytes.
    if (state != FileWriteState::Stalls) {
        Json fields;
        fields["what"] = state == FileWriteState::ReadOnly ? "read-only" : "disk-full";
        fields["pid"] = client.pid;
        fields["path"] = to_utf8(request.path);
        device.log.record("fault", std::move(fields));
    }
    return protocol::OpenForWritingRequest::Reply{state};
}

} // namespace device::server
