/*
 * Parses bounded whole numbers from text or JSON, checking the range before any narrowing to int,
 * and returns nothing on a misfit.
 */
#include "request_numbers.h"

#include <charconv>
#include <cstdint>

namespace devsim::view {

std::optional<int> number_from_text(std::string_view text, int lowest, int highest) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "2x" yields 2 with `end` short
    // of the text's end.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> number_from_json(const nlohmann::json& value, int lowest, int highest) {
    // A JSON number past the signed range is held unsigned; either way it is compared whole.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        // A negative limit cast to unsigned would become huge, so signs are checked before each
        // cast.
        if (highest < 0 || number > static_cast<std::uint64_t>(highest) ||
            (lowest > 0 && number < static_cast<std::uint64_t>(lowest))) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    auto number = value.get<std::int64_t>();
    if (number < lowest || number > highest) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace devsim::view
