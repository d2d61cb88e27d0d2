// Which messages carry a pointer, and to what: one table that both sides pack and unpack by.
// A message's data travels by value in MessageData; each side turns it back into a pointer its
// procedures can use, and what a procedure writes through the pointer travels back.
#pragma once

#include "../include/device_constants.h"
#include "../include/device_types.h"

#include <array>
#include <cstdint>

namespace device::protocol {

enum class DataKind {
    None,
    // lParam points to zero-terminated text the procedure reads (WM_SETTEXT).
    TextIn,
    // lParam points to a buffer of wParam characters, the terminator included, that the
    // procedure fills (WM_GETTEXT).
    TextOut,
    // lParam points to a buffer the caller sized by asking for the length first (LB_GETTEXT with
    // LB_GETTEXTLEN): the text and its terminator are written whole.
    TextOutUnsized,
    // lParam points to a struct of `size` bytes the procedure reads, fills, or both.
    StructIn,
    StructOut,
    StructInOut,
    // wParam and lParam each point to a DWORD the procedure fills, either may be null
    // (EM_GETSEL's start and end, SBM_GETRANGE's minimum and maximum).
    TwoWordsOut,
};

struct MessageDataRule {
    std::uint32_t message = 0;
    DataKind kind = DataKind::None;
    std::uint32_t size = 0; // the struct's size, for the struct kinds
};

inline constexpr std::array<MessageDataRule, 12> message_data_rules = {{
    {WM_SETTEXT, DataKind::TextIn, 0},
    {WM_GETTEXT, DataKind::TextOut, 0},
    {EM_GETSEL, DataKind::TwoWordsOut, 0},
    {LB_ADDSTRING, DataKind::TextIn, 0},
    {LB_INSERTSTRING, DataKind::TextIn, 0},
    {LB_FINDSTRING, DataKind::TextIn, 0},
    {LB_FINDSTRINGEXACT, DataKind::TextIn, 0},
    {LB_SELECTSTRING, DataKind::TextIn, 0},
    {SBM_GETRANGE, DataKind::TwoWordsOut, 0},
    {LB_GETTEXT, DataKind::TextOutUnsized, 0},
    {SBM_SETSCROLLINFO, DataKind::StructIn, sizeof(SCROLLINFO)},
    {SBM_GETSCROLLINFO, DataKind::StructInOut, sizeof(SCROLLINFO)},
}};

constexpr MessageDataRule data_rule_of(std::uint32_t message) {
    for (const auto& rule : message_data_rules) {
        if (rule.message == message) {
            return rule;
        }
    }
    return MessageDataRule{message, DataKind::None, 0};
}

constexpr bool reads_struct(DataKind kind) {
    return kind == DataKind::StructIn || kind == DataKind::StructInOut;
}
constexpr bool writes_struct(DataKind kind) {
    return kind == DataKind::StructOut || kind == DataKind::StructInOut;
}

// A receiving side never makes a text buffer larger than this, whatever wParam says.
constexpr std::uint64_t maximum_text_buffer = 1u << 20;
// The buffer a procedure of this process gets for text of unsized kind, in characters.
constexpr std::uint64_t unsized_text_buffer = 1u << 15;

} // namespace device::protocol
