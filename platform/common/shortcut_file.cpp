/*
 * Converts between the bytes of a shortcut file and its target and parameters. Reading settles the
 * encoding first, then works on views into the one decoded string: it takes the first line that
 * holds text, steps past the count and its mark, and splits the target from the parameters.
 * Writing builds the line in UTF-16 and encodes it last, because the count is taken in UTF-16
 * units.
 */
#include "shortcut_file.h"

#include "text.h"

#include <cstdint>

namespace device {

namespace {

std::u16string decoded(std::string_view bytes) {
    bool byte_order_mark = bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
                           static_cast<std::uint8_t>(bytes[1]) == 0xFE;
    // Without a mark, UTF-16 shows itself by the zero high byte of its first character, a digit.
    bool wide = byte_order_mark || (bytes.size() >= 2 && bytes[1] == '\0');
    if (!wide) {
        return to_utf16(bytes);
    }
    std::u16string text;
    // An odd last byte is dropped, since it makes no whole unit.
    for (std::size_t at = byte_order_mark ? 2 : 0; at + 1 < bytes.size(); at += 2) {
        // Going through uint8_t keeps a negative char from filling the high bits: bytes AC 20 give
        // 0x20AC.
        text.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                             static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    }
    return text;
}

bool is_blank(char16_t character) {
    return character == u' ' || character == u'\t' || character == u'\r' || character == u'\n' ||
           character == u'\0';
}

std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::optional<Shortcut> read_shortcut(std::string_view bytes) {
    if (bytes.size() > maximum_shortcut_size) {
        return std::nullopt;
    }
    std::u16string text = decoded(bytes);
    std::u16string_view line = trimmed(text);
    if (std::size_t end = line.find_first_of(u"\r\n"); end != std::u16string_view::npos) {
        line = line.substr(0, end);
    }
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9') {
        ++digits;
    }
    // The count is the file writer's; devices read the line whatever it says.
    if (digits == 0 || digits >= line.size() || line[digits] != u'#') {
        return std::nullopt;
    }
    std::u16string_view rest = trimmed(line.substr(digits + 1));
    Shortcut shortcut;
    if (rest.starts_with(u'"')) {
        std::size_t closing = rest.find(u'"', 1);
        if (closing == std::u16string_view::npos) {
            return std::nullopt;
        }
        shortcut.target = std::u16string(rest.substr(1, closing - 1));
        rest = rest.substr(closing + 1);
    } else {
        std::size_t blank = rest.find(u' ');
        // Without a space, blank is npos and substr takes the whole rest as the target.
        shortcut.target = std::u16string(rest.substr(0, blank));
        rest = blank == std::u16string_view::npos ? std::u16string_view() : rest.substr(blank);
    }
    shortcut.parameters = std::u16string(trimmed(rest));
    // Catches an empty target, as in 0#, and a quoted one that holds only blanks.
    if (trimmed(shortcut.target).empty()) {
        return std::nullopt;
    }
    return shortcut;
}

std::string write_shortcut(const Shortcut& shortcut) {
    std::u16string line = u"\"" + shortcut.target + u"\"";
    if (!shortcut.parameters.empty()) {
        line += u" " + shortcut.parameters;
    }
    // The quotes count too: target \a.exe without parameters gives 8#"\a.exe".
    return std::to_string(line.size()) + "#" + to_utf8(line);
}

} // namespace device
