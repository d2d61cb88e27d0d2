// Request bodies as a peer may send them: the first two bytes choose the request, the rest is
// its body, decoded as the server's dispatcher decodes it.
#include "request_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(std::uint16_t)) {
        return 0;
    }
    std::uint16_t id = 0;
    std::memcpy(&id, data, sizeof id);
    auto bytes = std::as_bytes(std::span(data, size));
    fuzzing::decode_request(id, bytes.subspan(sizeof id));
    return 0;
}
