// The two 16-bit halves that many messages pack into one parameter, as MAKELONG packs them.
#pragma once

#include <cstdint>

namespace device::server {

constexpr std::int64_t pack_words(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int64_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr std::uint32_t low_word(std::uint64_t value) {
    return static_cast<std::uint32_t>(value & 0xFFFFu);
}
constexpr std::uint32_t high_word(std::uint64_t value) {
    return static_cast<std::uint32_t>((value >> 16) & 0xFFFFu);
}

} // namespace device::server
