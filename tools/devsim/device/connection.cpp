#include "connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace devsim {

std::string no_device_message(const std::filesystem::path& root) {
    return "no device at " + root.string() + ": run devsim start";
}

device::Result<DeviceConnection> DeviceConnection::open(const std::filesystem::path& root,
                                                        const EarlyRequest* early) {
    device::DeviceLayout layout{root};
    device::UniqueFd run_folder(::open(layout.run().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!run_folder.valid()) {
        return device::Failure{2, no_device_message(root)};
    }
    device::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Through the folder's descriptor, so that a deep root still fits a socket path.
    std::string path = "/proc/self/fd/" + std::to_string(run_folder.get()) + "/" +
                       device::DeviceLayout::socket_name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return device::Failure{2, "the device at " + root.string() +
                                      " is not running: run devsim start"};
    }
    DeviceConnection connection(std::move(socket), root);
    device::protocol::HelloRequest hello;
    hello.role = device::protocol::PeerRole::Tool;
    bool sent = connection.send(hello) &&
                (early == nullptr ||
                 device::write_frame(connection.socket_.get(), device::wire::FrameKind::Request,
                                     early->id, early->body));
    if (!sent || !connection.receive<device::protocol::HelloRequest>()) {
        return device::Failure{unanswered, "the device at " + root.string() +
                                               " did not answer; its server's log, " +
                                               layout.run().string() + "/server.log, may say why"};
    }
    return connection;
}

bool DeviceConnection::wait_until_closed(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{socket_.get(), POLLIN, 0};
        int ready = poll(&readable, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        char byte;
        if (ready < 0 || ::read(socket_.get(), &byte, 1) <= 0) {
            return true;
        }
    }
}

void DeviceConnection::wait_until_closed() {
    char byte;
    while (::read(socket_.get(), &byte, 1) > 0) {
    }
}

void DeviceConnection::interrupt() const {
    ::shutdown(socket_.get(), SHUT_RDWR);
}

} // namespace devsim
