// The numbers the view reads from a request, taken only when the whole text or JSON value is one
// whole number within the range the view allows: "3.9", "2x" and a number past the range are
// refused rather than cut down to one the view would act on.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace devsim::view {

std::optional<int> number_from_text(std::string_view text, int lowest, int highest);
std::optional<int> number_from_json(const nlohmann::json& value, int lowest, int highest);

} // namespace devsim::view
