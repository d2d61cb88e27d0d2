// The live view's HTTP server, guarded against clients that would hold it: each connection gets a
// thread of its own, at most `maximum_connections` are kept (beyond that the oldest that has not
// finished sending its request goes first, then the oldest event stream), at most
// `maximum_streams` event streams (the oldest goes first), a request must have arrived whole
// within `request_time_limit`, and a write that the client does not take within
// `write_time_limit` ends its connection.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>

namespace devsim::view {

class GuardedHttpServer : public httplib::Server {
  public:
    static constexpr std::size_t maximum_connections = 32;
    static constexpr std::size_t maximum_streams = 8;
    static constexpr std::chrono::seconds request_time_limit{5};
    static constexpr std::chrono::seconds write_time_limit{10};

    GuardedHttpServer();

    // Called by a handler that answers with an event stream, in its connection's thread:
    // `interrupt` ends the stream's wait on the device when the stream is closed to make room.
    void begin_stream(std::function<void()> interrupt);

  private:
    enum class Stage { receiving, answering, streaming };
    struct Connection {
        int socket;
        std::chrono::steady_clock::time_point opened;
        Stage stage = Stage::receiving;
        std::function<void()> interrupt;
        bool closed = false;
    };

    bool process_and_close_socket(socket_t socket) override;
    // Keeps the connection; closes the oldest ones past the limits.
    std::list<Connection>::iterator admit(int socket);
    void close_oldest(Stage stage);
    static void close(Connection& connection);

    std::mutex mutex_;
    std::list<Connection> connections_; // oldest first
};

} // namespace devsim::view
