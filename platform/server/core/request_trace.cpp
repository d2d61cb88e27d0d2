/*
 * Writes trace lines through one private method, which indents by the number of open calls; with
 * no file each method leaves the trace alone.
 */
#include "request_trace.h"

#include <algorithm>

namespace device::server {

RequestTrace::RequestTrace(const std::filesystem::path& file)
    : file_(std::in_place, file, std::ios::app) {}

void RequestTrace::refusal(const Client& client, std::string_view name, std::string_view reason) {
    if (on()) {
        write(client, std::string(name) + " refused: " + std::string(reason));
    }
}

void RequestTrace::call(const Client& client, const protocol::ProcedureCall& call) {
    if (on()) {
        // Written before the count goes up, and the result after it has gone down, so both stand
        // at the same depth with the lines between them two spaces further in.
        write(client, "Call" + describe(call));
        ++open_calls_;
    }
}

void RequestTrace::call_result(const Client& client, const protocol::ProcedureResult& result) {
    if (on()) {
        // Never takes the count below zero, where the unsigned value would wrap into a huge
        // indent.
        open_calls_ -= std::min<std::size_t>(open_calls_, 1);
        write(client, "Call -> " + describe(result));
    }
}

void RequestTrace::calls_dropped(std::size_t count) {
    open_calls_ -= std::min(open_calls_, count);
}

void RequestTrace::write(const Client& client, const std::string& line) {
    // Flushed at once: the trace is read while the device runs.
    *file_ << std::string(2 * open_calls_, ' ') << peer_name(client) << ": " << line << std::endl;
}

std::string peer_name(const Client& client) {
    if (client.role == protocol::PeerRole::Tool) {
        return "the device tool";
    }
    return "pid " + std::to_string(client.pid) + " program";
}

} // namespace device::server
