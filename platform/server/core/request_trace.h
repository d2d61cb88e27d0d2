// The request trace, for a person finding out what a peer asked and what it was told: with
// tracing on (devsim start --trace) the server writes a line to run/trace.log for every request
// it reads, every reply it gives and every request it refuses, and for every call it hands a
// program (a window procedure to run) and the call's result, each naming the peer and showing the
// message's fields by name (message_description.h). Lines written while calls are open are
// indented two spaces for each, so what a call leads to stands under it.
#pragma once

#include "client.h"
#include "message_description.h"

#include "../../protocol/protocol.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace device::server {

class RequestTrace {
  public:
    static constexpr const char* file_name = "trace.log";

    // Off: nothing is written.
    RequestTrace() = default;
    // Appends to `file`.
    explicit RequestTrace(const std::filesystem::path& file);

    bool on() const { return file_.has_value(); }

    // A request and its reply, named as the list of requests names it (several requests may
    // share a reply's shape).
    template <typename Request> void request(const Client& client, const Request& message) {
        if (on()) {
            write(client, std::string(protocol::RequestTraits<Request>::label) + describe(message));
        }
    }
    template <typename Request>
    void reply(const Client& client, const typename Request::Reply& message) {
        if (on()) {
            write(client, std::string(protocol::RequestTraits<Request>::label) + " -> " +
                              describe(message));
        }
    }
    void refusal(const Client& client, std::string_view name, std::string_view reason);
    // A call handed to the program, then what it returned: the lines between stand under it.
    void call(const Client& client, const protocol::ProcedureCall& call);
    void call_result(const Client& client, const protocol::ProcedureResult& result);
    // Calls the program had open when its connection ended: they return no result.
    void calls_dropped(std::size_t count);

  private:
    void write(const Client& client, const std::string& line);

    std::optional<std::ofstream> file_;
    std::size_t open_calls_ = 0;
};

// The peer as a line of the trace or the server's log names it: "pid 1234 program" or "the
// device tool".
std::string peer_name(const Client& client);

} // namespace device::server
