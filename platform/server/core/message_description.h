// A message as a person reads it, one line: each field by name, as DEVICE_FIELDS lists them,
// `CreateWindowRequest` as `{ex_style=0, class_name="Dialog", ..., id=0}`. Long texts and lists
// are cut, so that a line stays short whatever a peer sends.
#pragma once

#include "../../protocol/wire.h"

#include "../../common/text.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace device::server {

constexpr std::size_t described_text_limit = 80; // characters
constexpr std::size_t described_list_limit = 8;  // elements

namespace detail {

// Quotes and backslashes get a backslash and control bytes become hexadecimal escapes, so a line
// feed shows as \x0a and cannot break the line.
inline void describe_text(std::string& out, std::string_view text) {
    out += '"';
    std::size_t shown = 0;
    for (char character : text) {
        // In UTF-8 the bytes 0x80 to 0xBF continue a character, so only the others are counted.
        // The cut comes before the 81st character and never inside one: 80 letters of two bytes
        // each show all 160 bytes.
        bool starts_character = (static_cast<unsigned char>(character) & 0xC0) != 0x80;
        if (starts_character && shown++ == described_text_limit) {
            out += "...";
            break;
        }
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (static_cast<unsigned char>(character) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(character));
            out += escaped;
        } else {
            out += character;
        }
    }
    out += '"';
}

// Unsigned numbers from 0x10000 up are handles, styles and flags more often than counts: they
// show in hexadecimal.
template <typename Number> void describe_number(std::string& out, Number value) {
    // Signed numbers stay decimal at any size. Unsigned 65535 shows as it is, 65536 as 0x10000.
    if constexpr (std::is_unsigned_v<Number>) {
        if (value >= 0x10000) {
            char hex[24];
            std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(value));
            out += hex;
            return;
        }
    }
    out += std::to_string(value);
}

// Picks the form by type at compile time and calls itself for what optionals, lists and structures
// hold. bool has to come before the arithmetic branch, which would show it as 0 or 1.
template <typename T> void describe_into(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                         std::is_same_v<T, unsigned char>) {
        out += std::to_string(static_cast<int>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        describe_number(out, value);
    } else if constexpr (std::is_enum_v<T>) {
        // The value passes through a signed type, so an enumeration shows in decimal even from
        // 0x10000 up.
        describe_number(out, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        describe_text(out, value);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        describe_text(out, to_utf8(value));
    } else if constexpr (wire::IsOptional<T>::value) {
        if (value) {
            describe_into(out, *value);
        } else {
            out += "none";
        }
    } else if constexpr (wire::IsVector<T>::value) {
        out += '[';
        for (std::size_t index = 0; index < value.size(); ++index) {
            // Eight elements show in full; a ninth is replaced by the dots, and the rest are not
            // visited.
            if (index == described_list_limit) {
                out += ", ...";
                break;
            }
            out += index == 0 ? "" : ", ";
            describe_into(out, value[index]);
        }
        out += ']';
    } else if constexpr (wire::HasFields<T>) {
        constexpr auto names = T::field_names();
        // The names are read by a running index, so too few of them would be read past the end; a
        // mismatch stops the build instead.
        static_assert(names.size() == std::tuple_size_v<decltype(value.fields())>,
                      "a field name for every field");
        out += '{';
        std::size_t index = 0;
        auto describe_field = [&](const auto& field) {
            out += index == 0 ? "" : ", ";
            out += names[index++];
            out += '=';
            describe_into(out, field);
        };
        // The fold over the comma operator visits the fields from left to right, which keeps the
        // running index in step with the names.
        std::apply([&](const auto&... field) { (describe_field(field), ...); }, value.fields());
        out += '}';
    } else {
        // The condition depends on T, so it fails only when a type that no branch above takes is
        // really described.
        static_assert(sizeof(T) == 0, "type cannot be described");
    }
}

} // namespace detail

template <typename T> std::string describe(const T& value) {
    std::string out;
    detail::describe_into(out, value);
    return out;
}

} // namespace device::server
