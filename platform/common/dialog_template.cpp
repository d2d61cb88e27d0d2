/*
 * Decodes a binary dialog template, plain or extended, with one ByteReader that moves forward over
 * the bytes, so the order of the reads is the layout of the format. The first four bytes tell the
 * two forms apart; the rest of the header, the names and the font follow, then the controls. The
 * reader remembers a failed read, so a run of fixed fields is read first and checked once, before
 * their values are used. Any failure gives up the whole template, not just one control.
 */
#include "dialog_template.h"

#include "byte_reader.h"

namespace device {

namespace {

constexpr std::uint32_t style_set_font = 0x40; // DS_SETFONT: the template names its font
constexpr std::uint16_t extended_signature = 0xFFFF;
// More controls than this is not a template a program wrote.
constexpr std::uint16_t maximum_controls = 1024;

std::u16string text_of(const NameOrOrdinal& field) {
    if (const auto* text = std::get_if<std::u16string>(&field)) {
        return *text;
    }
    return {}; // an ordinal title (an icon of a static control) has no text
}

// The fields both forms share after their fixed part: menu, class, title and the font.
bool read_names(ByteReader& reader, protocol::DialogTemplate& dialog, bool extended) {
    // Each field is read only if the one before it was, so testing the title covers all three.
    // Menu and class are read to get past them; their values are not kept.
    auto menu = reader.name_or_ordinal();
    auto window_class = menu ? reader.name_or_ordinal() : std::nullopt;
    auto title = window_class ? reader.text() : std::nullopt;
    if (!title) {
        return false;
    }
    dialog.title = std::move(*title);
    // The caller must have set dialog.style already. Without this flag the bytes after the title
    // belong to the first control, and reading a font would swallow them.
    if ((dialog.style & style_set_font) == 0) {
        return true;
    }
    auto point_size = reader.number<std::uint16_t>();
    if (!point_size) {
        return false;
    }
    if (extended) {
        // The result is not tested here because reader.failed() below covers it.
        reader.skip(4); // weight, italic, character set
    }
    auto face = reader.text();
    if (!face || reader.failed()) {
        return false;
    }
    dialog.point_size = *point_size;
    dialog.font_name = std::move(*face);
    return true;
}

bool read_control_names(ByteReader& reader, protocol::ControlTemplate& control) {
    auto window_class = reader.name_or_ordinal();
    auto title = window_class ? reader.name_or_ordinal() : std::nullopt;
    auto extra = title ? reader.number<std::uint16_t>() : std::nullopt;
    if (!extra) {
        return false;
    }
    if (const auto* atom = std::get_if<std::uint16_t>(&*window_class)) {
        control.class_atom = *atom;
    } else {
        control.class_name = std::get<std::u16string>(*window_class);
        // A class field that is a single 0 reads as empty text, which names no class, so the
        // control is refused.
        if (control.class_name.empty()) {
            return false;
        }
    }
    control.text = text_of(*title);
    // The count is in bytes. They are stepped over and not kept, and a count that runs past the
    // end fails the control.
    return reader.skip(*extra);
}

// A control of either form: the extended form has a help context first, its extended style
// before its style, and a 32-bit id.
std::optional<protocol::ControlTemplate> read_control(ByteReader& reader, bool extended) {
    if (extended) {
        reader.skip(4); // help context
    }
    auto first_style = reader.number<std::uint32_t>();
    auto second_style = reader.number<std::uint32_t>();
    auto x = reader.number<std::int16_t>();
    auto y = reader.number<std::int16_t>();
    auto width = reader.number<std::int16_t>();
    auto height = reader.number<std::int16_t>();
    std::optional<std::uint32_t> id;
    if (extended) {
        id = reader.number<std::uint32_t>();
    } else if (auto short_id = reader.number<std::uint16_t>()) {
        // Widened without a sign: an id of 0xFFFF becomes 65535.
        id = *short_id;
    }
    // Testing the id alone would not do: with two bytes left a 4-byte read fails without moving
    // on, and a 2-byte read after it still succeeds. The failed flag remembers the first.
    if (reader.failed() || !id) {
        return std::nullopt;
    }
    protocol::ControlTemplate control;
    control.style = extended ? *second_style : *first_style;
    control.ex_style = extended ? *first_style : *second_style;
    control.x = *x, control.y = *y, control.width = *width, control.height = *height;
    control.id = *id;
    if (!read_control_names(reader, control)) {
        return std::nullopt;
    }
    return control;
}

} // namespace

std::optional<protocol::DialogTemplate> parse_dialog_template(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    protocol::DialogTemplate dialog;
    auto version = reader.number<std::uint16_t>();
    auto signature = reader.number<std::uint16_t>();
    // This covers the version too: both are two bytes, and a failed read does not move on, so
    // without a version there is no signature either.
    if (!signature) {
        return std::nullopt;
    }
    // In the plain form these four bytes are the style, low half first: 0x80C80040 reads as
    // version 0x0040 and signature 0x80C8, so it is not extended.
    bool extended = *version == 1 && *signature == extended_signature;
    std::optional<std::uint16_t> count;
    if (extended) {
        reader.skip(4); // help context
        auto ex_style = reader.number<std::uint32_t>();
        auto style = reader.number<std::uint32_t>();
        count = reader.number<std::uint16_t>();
        if (reader.failed()) {
            return std::nullopt;
        }
        dialog.ex_style = *ex_style;
        dialog.style = *style;
    } else {
        // The plain form starts with the style, whose two halves were read above.
        dialog.style =
            static_cast<std::uint32_t>(*version) | (static_cast<std::uint32_t>(*signature) << 16);
        auto ex_style = reader.number<std::uint32_t>();
        count = reader.number<std::uint16_t>();
        if (reader.failed()) {
            return std::nullopt;
        }
        dialog.ex_style = *ex_style;
    }
    auto x = reader.number<std::int16_t>();
    auto y = reader.number<std::int16_t>();
    auto width = reader.number<std::int16_t>();
    auto height = reader.number<std::int16_t>();
    // The count is limited before the loop trusts it. read_names comes last because it goes on
    // reading from the rectangle's end and needs the style set above.
    if (reader.failed() || *count > maximum_controls || !read_names(reader, dialog, extended)) {
        return std::nullopt;
    }
    dialog.x = *x, dialog.y = *y, dialog.width = *width, dialog.height = *height;
    for (std::uint16_t index = 0; index < *count; ++index) {
        // Alignment is counted from the first byte of the span, which is why the span must start
        // at the template. A control due at offset 30 starts at 32. Nothing is aligned after the
        // last control, so no trailing padding is required.
        if (!reader.align(4)) {
            return std::nullopt;
        }
        auto control = read_control(reader, extended);
        if (!control) {
            return std::nullopt;
        }
        dialog.controls.push_back(std::move(*control));
    }
    return dialog;
}

} // namespace device
