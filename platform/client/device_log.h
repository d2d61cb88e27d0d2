// For the device's own programs: records an event in the device's event log.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace device::programs {

void log_event(const std::string& event, const nlohmann::ordered_json& fields);

} // namespace device::programs
