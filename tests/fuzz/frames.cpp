// A connection's byte stream as a peer may send it: cut into frames as the server cuts what it
// reads, each request frame's body decoded as the dispatcher decodes it, each call result's as
// the server reads it.
#include "request_decoding.h"
#include "server/core/client.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    device::server::Client client;
    auto bytes = std::as_bytes(std::span(data, size));
    client.input.assign(bytes.begin(), bytes.end());
    for (;;) {
        bool malformed = false;
        auto frame = client.next_frame(malformed);
        if (!frame) {
            return 0;
        }
        if (frame->header.kind == device::wire::FrameKind::Request) {
            fuzzing::decode_request(frame->header.message, frame->body);
        } else if (frame->header.kind == device::wire::FrameKind::CallResult) {
            (void)device::wire::decode<device::protocol::ProcedureResult>(frame->body);
        }
    }
}
