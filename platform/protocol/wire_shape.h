// A number for the shape a struct has on the wire: its fields' names in order and each field's
// type, through strings, vectors, optionals and nested structs, an enum with its bounds. Two
// builds whose shapes differ get different numbers (FNV-1a over a description of the shape).
#pragma once

#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace device::wire {

constexpr std::uint64_t shape_seed = 0xcbf2'9ce4'8422'2325ull;

constexpr std::uint64_t hash_byte(std::uint64_t hash, std::uint8_t byte) {
    return (hash ^ byte) * 0x0000'0100'0000'01b3ull;
}

// The text and then its end, so that "ab", "c" and "a", "bc" differ.
constexpr std::uint64_t hash_text(std::uint64_t hash, std::string_view text) {
    for (char character : text) {
        hash = hash_byte(hash, static_cast<std::uint8_t>(character));
    }
    return hash_byte(hash, 0);
}

constexpr std::uint64_t hash_number(std::uint64_t hash, std::uint64_t number) {
    for (int byte = 0; byte < 8; ++byte) {
        hash = hash_byte(hash, static_cast<std::uint8_t>(number >> (8 * byte)));
    }
    return hash;
}

// A struct that holds itself (a menu item's submenu) is described this many levels deep.
constexpr std::size_t shape_depth = 6;

template <typename T, std::size_t Depth = 0> constexpr std::uint64_t hash_shape(std::uint64_t hash);

template <typename T, std::size_t Depth, std::size_t... Index>
constexpr std::uint64_t hash_fields(std::uint64_t hash, std::index_sequence<Index...>) {
    using Fields = decltype(std::declval<T&>().fields());
    [[maybe_unused]] constexpr auto names = T::field_names();
    ((hash = hash_shape<std::remove_cvref_t<std::tuple_element_t<Index, Fields>>, Depth + 1>(
          hash_text(hash, names[Index]))),
     ...);
    return hash;
}

template <typename T, std::size_t Depth> constexpr std::uint64_t hash_shape(std::uint64_t hash) {
    if constexpr (Depth > shape_depth) {
        return hash;
    } else if constexpr (std::is_same_v<T, bool>) {
        return hash_text(hash, "bool");
    } else if constexpr (std::is_integral_v<T>) {
        return hash_number(hash_text(hash, std::is_signed_v<T> ? "int" : "unsigned"), sizeof(T));
    } else if constexpr (std::is_floating_point_v<T>) {
        return hash_number(hash_text(hash, "float"), sizeof(T));
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(HasBounds<T>, "an enum travels with DEVICE_ENUM_BOUNDS");
        constexpr auto bounds = enum_bounds(T{});
        hash = hash_number(hash_text(hash, "enum"), sizeof(T));
        hash = hash_number(hash, static_cast<std::uint64_t>(bounds.lowest));
        return hash_number(hash, static_cast<std::uint64_t>(bounds.highest));
    } else if constexpr (IsString<T>::value) {
        return hash_number(hash_text(hash, "string"), sizeof(typename T::value_type));
    } else if constexpr (IsVector<T>::value) {
        return hash_shape<typename T::value_type, Depth>(hash_text(hash, "vector"));
    } else if constexpr (IsOptional<T>::value) {
        return hash_shape<typename T::value_type, Depth>(hash_text(hash, "optional"));
    } else {
        static_assert(HasFields<T>, "a struct travels with DEVICE_FIELDS");
        using Fields = decltype(std::declval<T&>().fields());
        hash = hash_number(hash_text(hash, "struct"), std::tuple_size_v<Fields>);
        return hash_fields<T, Depth>(hash, std::make_index_sequence<std::tuple_size_v<Fields>>{});
    }
}

} // namespace device::wire
