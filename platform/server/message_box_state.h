// What the server keeps of an open message box besides its window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace device::server {

struct MessageBoxState {
    std::u16string caption;
    std::uint32_t style = 0;
    std::uint64_t owner = 0;
    std::optional<std::int32_t> answer;
};

} // namespace device::server
