#include "guarded_http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace devsim::view {

namespace {

using Clock = std::chrono::steady_clock;

// Every task in a thread of its own: a connection that waits (an event stream, a slow client)
// holds no other connection's place.
// Shutting down waits for the running tasks, which the time limits and the device's end bound.
class ThreadPerTask : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        std::thread([this, task = std::move(task)] {
            task();
            std::lock_guard lock(mutex_);
            --running_;
            ended_.notify_all();
        }).detach();
    }
    void shutdown() override {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return running_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
};

bool wait_for(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{socket, events, 0};
        int got = poll(&ready, 1, static_cast<int>(left.count()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got > 0;
    }
}

void address_of(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int got = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size)
                   : getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    char text[INET_ADDRSTRLEN] = {};
    if (got == 0 && inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr) {
        ip = text;
        port = ntohs(address.sin_port);
    }
}

// A connection's socket as the library reads and writes it: every read by the request's
// deadline, every write within the write time limit.
class GuardedStream : public httplib::Stream {
  public:
    GuardedStream(int socket, Clock::time_point request_deadline)
        : socket_(socket), request_deadline_(request_deadline) {}

    bool is_readable() const override { return wait_for(socket_, POLLIN, request_deadline_); }
    bool is_writable() const override {
        return wait_for(socket_, POLLOUT, Clock::now() + GuardedHttpServer::write_time_limit);
    }
    ssize_t read(char* bytes, size_t size) override {
        if (!is_readable()) {
            return -1;
        }
        return recv(socket_, bytes, size, 0);
    }
    ssize_t write(const char* bytes, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        return send(socket_, bytes, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address_of(socket_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address_of(socket_, false, ip, port);
    }
    socket_t socket() const override { return socket_; }

  private:
    int socket_;
    Clock::time_point request_deadline_;
};

} // namespace

GuardedHttpServer::GuardedHttpServer() {
    new_task_queue = [] { return new ThreadPerTask; };
}

// The connection the calling thread serves, for begin_stream.
thread_local int serving_socket = -1;

bool GuardedHttpServer::process_and_close_socket(socket_t socket) {
    auto connection = admit(socket);
    serving_socket = socket;
    GuardedStream stream(socket, connection->opened + request_time_limit);
    bool connection_closed = false;
    bool served =
        process_request(stream, true, connection_closed, [this, connection](httplib::Request&) {
            std::lock_guard lock(mutex_);
            if (connection->stage == Stage::receiving) {
                connection->stage = Stage::answering;
            }
        });
    {
        std::lock_guard lock(mutex_);
        connections_.erase(connection);
    }
    serving_socket = -1;
    shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

std::list<GuardedHttpServer::Connection>::iterator GuardedHttpServer::admit(int socket) {
    std::lock_guard lock(mutex_);
    connections_.push_back(Connection{socket, Clock::now(), Stage::receiving, {}, false});
    auto admitted = std::prev(connections_.end());
    std::size_t open = 0;
    for (const auto& connection : connections_) {
        open += connection.closed ? 0 : 1;
    }
    if (open > maximum_connections) {
        close_oldest(Stage::receiving);
    }
    return admitted;
}

void GuardedHttpServer::begin_stream(std::function<void()> interrupt) {
    std::lock_guard lock(mutex_);
    std::size_t streams = 0;
    for (auto& connection : connections_) {
        if (connection.socket == serving_socket && !connection.closed) {
            connection.stage = Stage::streaming;
            connection.interrupt = std::move(interrupt);
        }
        streams += connection.stage == Stage::streaming && !connection.closed ? 1 : 0;
    }
    if (streams > maximum_streams) {
        close_oldest(Stage::streaming);
    }
}

void GuardedHttpServer::close_oldest(Stage stage) {
    for (auto& connection : connections_) {
        if (!connection.closed && connection.stage == stage) {
            close(connection);
            return;
        }
    }
    // None at that stage: the oldest of any.
    for (auto& connection : connections_) {
        if (!connection.closed) {
            close(connection);
            return;
        }
    }
}

void GuardedHttpServer::close(Connection& connection) {
    connection.closed = true;
    // The socket stays open until its own thread closes it: shutting it down ends its reads and
    // writes without a chance of reaching a descriptor that has been reused.
    shutdown(connection.socket, SHUT_RDWR);
    if (connection.interrupt) {
        connection.interrupt();
    }
}

} // namespace devsim::view
