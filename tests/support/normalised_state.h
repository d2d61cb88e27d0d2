// What the device showed, with what differs between two runs of the same session taken out:
// window handles and process ids become their order of first appearance (the same window or
// process keeps one number throughout), and a log entry loses its sequence number and time.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace tapdock::testing {

class StateNormaliser {
  public:
    // Normalises a log entry, a window tree or any part of one, with the numbering so far.
    nlohmann::ordered_json normalised(const nlohmann::ordered_json& value);
    std::vector<nlohmann::ordered_json>
    normalised(const std::vector<nlohmann::ordered_json>& values);

  private:
    std::vector<nlohmann::ordered_json> windows_;
    std::vector<nlohmann::ordered_json> processes_;
};

} // namespace tapdock::testing
