/*
 * Connects to a device and turns failures into messages, which report() prints on stderr or, while
 * a CollectedReports lives on the thread, adds to that one. When a connection fails, the device's
 * lock decides which message fits.
 */
#include "requests.h"

#include "liveness.h"

#include <iostream>

namespace devsim {

namespace fs = std::filesystem;

std::optional<DeviceConnection> connect_or_report(const fs::path& root, const EarlyRequest* early) {
    auto connection = DeviceConnection::open(root, early);
    if (!connection && connection.failure().code == DeviceConnection::unanswered) {
        report(unanswering_message(root, unanswering_state(root)));
        return std::nullopt;
    }
    // device_state connects once more, so a server that began to answer after the first attempt
    // still gives its connection here, with the early request sent again.
    if (!connection) {
        // Whether the device is stopped or its server takes no connection yet, its lock says.
        DeviceState state = device_state(root, early);
        if (state.liveness == Liveness::running) {
            return std::move(state.connection);
        }
        report(state.liveness == Liveness::stopped ? connection.failure().message
                                                   : unanswering_message(root, state));
        return std::nullopt;
    }
    return std::move(*connection);
}

namespace {
thread_local CollectedReports* collecting = nullptr;
}

// Collectors nest: each remembers the one it replaces and puts it back when it ends, so they must
// end in reverse order, on the thread that made them.
CollectedReports::CollectedReports() : outer_(collecting) {
    collecting = this;
}

CollectedReports::~CollectedReports() {
    collecting = outer_;
}

void CollectedReports::add(const std::string& message) {
    text_ += text_.empty() ? message : "\n" + message;
}

void report(const std::string& message) {
    if (collecting != nullptr) {
        collecting->add(message);
        return;
    }
    std::cerr << "devsim: " << message << "\n";
}

int report_lost(const DeviceConnection& connection) {
    if (connection.timed_out()) {
        report(unanswering_message(connection.root(), unanswering_state(connection.root())));
    } else {
        report("the device server closed the connection");
    }
    return 1;
}

} // namespace devsim
