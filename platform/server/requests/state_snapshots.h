// The device's status, a process and a named object as the device tool reads them: the typed
// snapshots its queries and its waits answer with.
#pragma once

#include "../core/device.h"

#include "../../protocol/device_state.h"

#include <string>
#include <string_view>

namespace device::server {

protocol::DeviceStatus device_status(const Device& device);
protocol::ProcessSnapshot snapshot_process(const ProcessRecord& process);
protocol::NamedObjectSnapshot snapshot_object(const Event& event);

// Whether the object carries what `filter` asks for: a field by its name ("key"), or a field of
// that value ("key=value"; a number or a truth value as its digits or as true or false). The
// names are those the device tool prints: type (always "event"), name, handles and signaled.
bool object_matches(const protocol::NamedObjectSnapshot& object, std::string_view filter);

} // namespace device::server
