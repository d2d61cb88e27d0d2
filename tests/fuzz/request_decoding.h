// Decodes a request's body as the server's dispatcher does, by the request's number.
#pragma once

#include "protocol/protocol.h"

#include <cstdint>
#include <span>

namespace fuzzing {

inline void decode_request(std::uint16_t id, std::span<const std::byte> body) {
    switch (static_cast<device::protocol::RequestId>(id)) {
#define DEVICE_DECODE_REQUEST(name, ...)                                                           \
    case device::protocol::RequestId::name:                                                        \
        (void)device::wire::decode<device::protocol::name##Request>(body);                         \
        return;
        DEVICE_REQUESTS(DEVICE_DECODE_REQUEST)
#undef DEVICE_DECODE_REQUEST
        default:
            return; // a number that names no request
    }
}

} // namespace fuzzing
