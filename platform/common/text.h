// Conversions between the device's UTF-16 text and the host's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace device {

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string to_utf16(std::string_view text);
// Whether the bytes are well-formed UTF-8 throughout.
bool is_utf8(std::string_view text);

// The device compares names without regard to case, by Unicode's simple case folding (one
// character for one, as the device's file system and window classes fold).
std::u16string fold_case(std::u16string_view text);
// One UTF-16 unit folded, for comparisons unit by unit: a surrogate stays itself.
char16_t fold_case(char16_t unit);
bool equal_ignoring_case(std::u16string_view left, std::u16string_view right);

} // namespace device
