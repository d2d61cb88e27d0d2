// The JSON devsim prints of the device's typed answers: its status, its processes, its named
// objects, its windows, and what a wait found. The one place where those documents are made;
// their fields are listed in docs/device-tool.md.
#pragma once

#include "../../../platform/protocol/protocol.h"

#include <nlohmann/json.hpp>

#include <string>

namespace devsim {

using DeviceJson = nlohmann::ordered_json;

DeviceJson status_json(const device::protocol::DeviceStatus& status);
DeviceJson process_json(const device::protocol::ProcessSnapshot& process);
DeviceJson object_json(const device::protocol::NamedObjectSnapshot& object);
DeviceJson window_json(const device::protocol::WindowSnapshot& window);
// The topic's part of a query's reply: the status, or the list of processes, objects or
// windows.
DeviceJson query_json(device::protocol::QueryTopic what,
                      const device::protocol::QueryRequest::Reply& reply);
DeviceJson idle_json();

// A document as one line of JSON text. Text that is not UTF-8 (a host path, say) shows its bad
// bytes as U+FFFD rather than making the document unwritable.
std::string json_text(const DeviceJson& document);

} // namespace devsim
