// The two 16-bit halves that many messages pack into one parameter, as MAKELONG packs them and
// LOWORD and HIWORD take them apart.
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

struct Words {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};

// The halves of a parameter's low 32 bits.
constexpr Words unpack_words(std::uint64_t parameter) {
    return {static_cast<std::uint16_t>(parameter & 0xFFFFu),
            static_cast<std::uint16_t>((parameter >> 16) & 0xFFFFu)};
}
constexpr Words unpack_words(std::int64_t parameter) {
    return unpack_words(static_cast<std::uint64_t>(parameter));
}

} // namespace device::server
