// The device draws nothing: a font is only a handle, one for each face and size, so that the
// same font asked for twice is the same handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace device::server {

using FontHandle = std::uint64_t;

struct FontTable {
    std::map<std::pair<std::u16string, std::uint16_t>, FontHandle> by_face;
    FontHandle next_font = 0x7800'0000;

    FontHandle font(const std::u16string& face, std::uint16_t point_size) {
        auto [entry, added] = by_face.try_emplace({face, point_size}, next_font);
        if (added) {
            ++next_font;
        }
        return entry->second;
    }
};

} // namespace device::server
