// A request's fields as the members of a JSON object, each by its DEVICE_FIELDS name: numbers
// and enums as numbers, texts as UTF-8 strings, an empty optional as null, lists as arrays.
#pragma once

#include "../../protocol/wire.h"

#include "../../common/text.h"

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>
#include <type_traits>

namespace device::server {

template <typename T> nlohmann::ordered_json json_of(const T& value) {
    if constexpr (std::is_same_v<T, std::u16string>) {
        return to_utf8(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(value);
    } else if constexpr (wire::IsOptional<T>::value) {
        return value ? json_of(*value) : nlohmann::ordered_json(nullptr);
    } else if constexpr (wire::IsVector<T>::value) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& element : value) {
            list.push_back(json_of(element));
        }
        return list;
    } else if constexpr (wire::HasFields<T>) {
        constexpr auto names = T::field_names();
        auto object = nlohmann::ordered_json::object();
        std::size_t index = 0;
        std::apply(
            [&](const auto&... field) {
                ((object[std::string(names[index++])] = json_of(field)), ...);
            },
            value.fields());
        return object;
    } else {
        return value;
    }
}

} // namespace device::server
