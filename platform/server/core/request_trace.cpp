#include "request_trace.h"

namespace device::server {

RequestTrace::RequestTrace(const std::filesystem::path& file)
    : file_(std::in_place, file, std::ios::app) {}

void RequestTrace::refusal(const Client& client, std::string_view name, std::string_view reason) {
    if (on()) {
        write(client, std::string(name) + " refused: " + std::string(reason));
    }
}

void RequestTrace::write(const Client& client, const std::string& line) {
    // Flushed at once: the trace is read while the device runs.
    *file_ << peer_name(client) << ": " << line << std::endl;
}

std::string peer_name(const Client& client) {
    if (client.role == protocol::PeerRole::Controller) {
        return "the device tool";
    }
    return "pid " + std::to_string(client.pid) + " program";
}

} // namespace device::server
