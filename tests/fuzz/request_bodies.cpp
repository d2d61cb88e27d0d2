// Request bodies as a peer may send them: the first two bytes choose the request, the rest is
// its body, decoded as the server's dispatcher decodes it.
#include "protocol/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

void decode_request(std::uint16_t id, std::span<const std::byte> body) {
    switch (static_cast<device::protocol::RequestId>(id)) {
#define DEVICE_DECODE_REQUEST(name, role)                                                          \
    case device::protocol::RequestId::name:                                                        \
        (void)device::wire::decode<device::protocol::name##Request>(body);                         \
        return;
        DEVICE_REQUESTS(DEVICE_DECODE_REQUEST)
#undef DEVICE_DECODE_REQUEST
        default:
            return; // a number that names no request
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(std::uint16_t)) {
        return 0;
    }
    std::uint16_t id = 0;
    std::memcpy(&id, data, sizeof id);
    auto bytes = std::as_bytes(std::span(data, size));
    decode_request(id, bytes.subspan(sizeof id));
    return 0;
}
