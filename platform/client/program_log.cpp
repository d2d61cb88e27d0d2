/*
 * Sends a program's log events to the server, their fields as JSON text.
 */
#include "connection.h"

#include "device_log.h"

namespace device::programs {

void log_event(const std::string& event, const nlohmann::ordered_json& fields) {
    client::Connection::current().transact(protocol::ProgramLogRequest{event, fields.dump()});
}

} // namespace device::programs
