// Requests to a device with their failures said on stderr, as every command reports them.
#pragma once

#include "connection.h"

#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

// A connection, or a message on stderr and nothing. With `early`, that request has gone out
// behind the greeting: receive its reply.
std::optional<DeviceConnection> connect_or_report(const std::filesystem::path& root,
                                                  const EarlyRequest* early = nullptr);
// Says why the connection's last reply did not come: its server did not answer in time (its pid
// and state named), or it closed the connection. Gives 1, the failed command's exit status.
int report_lost(const DeviceConnection& connection);
void report(const std::string& message);

// While one lives, what report() and report_lost() say on its thread is kept in it instead of
// printed: for the live view, which passes the device's reasons on to the page.
class CollectedReports {
  public:
    CollectedReports();
    ~CollectedReports();
    CollectedReports(const CollectedReports&) = delete;
    CollectedReports& operator=(const CollectedReports&) = delete;
    // What was said, a line each.
    std::string text() const { return text_; }
    void add(const std::string& message);

  private:
    std::string text_;
    CollectedReports* outer_;
};

// The reply to a request sent on the connection, or a report on stderr and nothing when the
// connection is lost or the reply carries an error text.
template <typename Request>
std::optional<typename Request::Reply> answer_to(DeviceConnection& connection) {
    auto reply = connection.receive<Request>();
    if (!reply) {
        report_lost(connection);
        return std::nullopt;
    }
    if constexpr (requires {
                      reply->error.empty();
                      reply->error.c_str();
                  }) {
        if (!reply->error.empty()) {
            report(reply->error);
            return std::nullopt;
        }
    }
    return reply;
}

// Sends one request and gives its reply as answer_to does.
template <typename Request>
std::optional<typename Request::Reply> ask_on(DeviceConnection& connection,
                                              const Request& request) {
    if (!connection.send(request)) {
        report_lost(connection);
        return std::nullopt;
    }
    return answer_to<Request>(connection);
}

// The same on a new connection to the device at `root`, the request sent behind the greeting.
template <typename Request>
std::optional<typename Request::Reply> ask_device(const std::filesystem::path& root,
                                                  const Request& request) {
    auto early = EarlyRequest::of(request);
    auto connection = connect_or_report(root, &early);
    if (!connection) {
        return std::nullopt;
    }
    return answer_to<Request>(*connection);
}

} // namespace devsim
