// The device tool's connection to a running device server.
#pragma once

#include "../../../platform/common/device_files.h"
#include "../../../platform/common/frame_io.h"
#include "../../../platform/common/result.h"
#include "../../../platform/protocol/protocol.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

namespace devsim {

// What every command says when no device runs at `root`.
std::string no_device_message(const std::filesystem::path& root);

// A request sent right behind the greeting, before the greeting's answer has come, so that the
// two cost one round trip: its reply is the connection's next once the greeting's is read. The
// server takes a connection's requests in order and reads no request of a peer it refused.
struct EarlyRequest {
    std::uint16_t id = 0;
    device::wire::Bytes body;

    template <typename Request> static EarlyRequest of(const Request& request) {
        return {static_cast<std::uint16_t>(device::protocol::RequestTraits<Request>::id),
                device::wire::encode(request)};
    }
};

// How long past what a request itself waits for (a wait's time-out) the device tool waits for its
// answer; a server that has not answered by then is taken for one that does not answer (stopped
// by a signal, or stuck). Longer than the 5 s the server gives a program that input or a message
// went to, so that the program that did not answer is named, not the server.
std::chrono::milliseconds answer_wait(const auto& request) {
    constexpr std::chrono::milliseconds answer_limit{7000};
    if constexpr (requires { request.timeout_ms; }) {
        return answer_limit + std::chrono::milliseconds(request.timeout_ms);
    } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(request)>,
                                        device::protocol::RebootRequest>) {
        return answer_limit * 4; // answered once every program has ended and the shell is back
    } else {
        return answer_limit;
    }
}

class DeviceConnection {
  public:
    // The failure's code when a server took the connection but did not answer its greeting.
    static constexpr std::uint32_t unanswered = 3;

    // Connects to the device at `root`; fails when no server runs there (code 2) or the one that
    // does takes no connection, or one that does not answer (code `unanswered`). With `early`,
    // that request goes out behind the greeting; receive its reply.
    static device::Result<DeviceConnection> open(const std::filesystem::path& root,
                                                 const EarlyRequest* early = nullptr);

    template <typename Request>
    std::optional<typename Request::Reply> transact(const Request& request) {
        if (!send(request)) {
            return std::nullopt;
        }
        return receive<Request>();
    }

    // A request sent, and its reply read later: for a tool that waits on the device and on
    // something else at once (poll the descriptor for the reply).
    // The reply is waited for as long as answer_wait() gives for the request.
    template <typename Request> bool send(const Request& request) {
        constexpr auto id = device::protocol::RequestTraits<Request>::id;
        auto body = device::wire::encode(request);
        reply_wait_ = answer_wait(request);
        return device::write_frame(socket_.get(), device::wire::FrameKind::Request,
                                   static_cast<std::uint16_t>(id), body);
    }
    template <typename Request> std::optional<typename Request::Reply> receive() {
        constexpr auto id = device::protocol::RequestTraits<Request>::id;
        reader_.limit_waits(static_cast<int>(reply_wait_.count()));
        auto reply = reader_.next_reply(socket_.get());
        if (!reply || reply->header.message != static_cast<std::uint16_t>(id)) {
            return std::nullopt;
        }
        return device::wire::decode<typename Request::Reply>(reply->body,
                                                             device::wire::maximum_reply_nesting);
    }
    int descriptor() const { return socket_.get(); }
    // Whether the last reply failed because the server did not answer in time, not because the
    // connection was lost.
    bool timed_out() const { return reader_.timed_out(); }

    // Blocks until the server closes the connection, as it does when it has stopped; false when
    // it has not closed it within `limit`.
    bool wait_until_closed(std::chrono::milliseconds limit);
    // The same for a command that lasts until the device stops (the live view).
    void wait_until_closed();
    // Ends the connection from another thread: a request waiting on it fails at once.
    void interrupt() const;

    // The device's folder, as the command named it.
    const std::filesystem::path& root() const { return root_; }

  private:
    DeviceConnection(device::UniqueFd socket, std::filesystem::path root)
        : socket_(std::move(socket)), root_(std::move(root)) {}
    device::UniqueFd socket_;
    std::filesystem::path root_;
    device::FrameReader reader_;
    std::chrono::milliseconds reply_wait_{0};
};

} // namespace devsim
