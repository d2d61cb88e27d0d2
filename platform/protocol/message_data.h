// Which messages carry a pointer, and to what. Their data travels by value in MessageData;
// each side turns it back into a pointer its procedures can use.
#pragma once

#include <cstdint>

namespace device::protocol {

enum class DataKind {
    None,
    TextIn, // lParam points to zero-terminated text the procedure reads (WM_SETTEXT)
    TextOut // lParam points to a buffer of wParam characters the procedure fills (WM_GETTEXT)
};

constexpr std::uint32_t message_set_text = 0x000C;
constexpr std::uint32_t message_get_text = 0x000D;

constexpr DataKind data_kind_of(std::uint32_t message) {
    switch (message) {
        case message_set_text:
            return DataKind::TextIn;
        case message_get_text:
            return DataKind::TextOut;
        default:
            return DataKind::None;
    }
}

// A receiving side never makes a text buffer larger than this, whatever wParam says.
constexpr std::uint64_t maximum_text_buffer = 1u << 20;

} // namespace device::protocol
