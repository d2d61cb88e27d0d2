// The two 16-bit halves that many messages pack into one parameter, as MAKELONG packs them.
#pragma once

#include <cstdint>

namespace device::server {

constexpr std::int64_t pack_words(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int64_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}

} // namespace device::server
