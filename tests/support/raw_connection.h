// A connection to a device's socket of a test's own, speaking the protocol frame by frame.
#pragma once

#include "common/frame_io.h"
#include "common/unique_fd.h"
#include "protocol/protocol.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

namespace tapdock::testing {

// A connection to the device's socket that sends whatever frames the test gives it. The server
// takes it for the device tool: the test is no device process.
class RawConnection {
  public:
    explicit RawConnection(const std::filesystem::path& root) {
        device::UniqueFd run_folder(
            open((root / "run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::string path = "/proc/self/fd/" + std::to_string(run_folder.get()) + "/server.sock";
        socket_.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        connected_ =
            connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    bool connected() const { return connected_; }

    // Sends a request's frame with any body; the reply's frame, or nothing when the server
    // closed the connection instead.
    std::optional<device::Frame> ask(device::protocol::RequestId id,
                                     const device::wire::Bytes& body) {
        if (!device::write_frame(socket_.get(), device::wire::FrameKind::Request,
                                 static_cast<std::uint16_t>(id), body)) {
            return std::nullopt;
        }
        return reader_.next(socket_.get());
    }
    template <typename Request> std::optional<device::Frame> ask(const Request& request) {
        return ask(device::protocol::RequestTraits<Request>::id, device::wire::encode(request));
    }
    // Sends a request's frame and reads no reply: the test may go before the answer comes.
    template <typename Request> bool send(const Request& request) {
        return device::write_frame(
            socket_.get(), device::wire::FrameKind::Request,
            static_cast<std::uint16_t>(device::protocol::RequestTraits<Request>::id),
            device::wire::encode(request));
    }

    bool greet() {
        device::protocol::HelloRequest hello;
        hello.role = device::protocol::PeerRole::Tool;
        return ask(hello).has_value();
    }

  private:
    device::UniqueFd socket_;
    device::FrameReader reader_;
    bool connected_ = false;
};

} // namespace tapdock::testing
