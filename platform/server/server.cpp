#include "server.h"

#include "device.h"

#include "../include/device_constants.h"
#include "requests/handlers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace device::server {

namespace {

// The socket's path through the run folder's descriptor: short whatever the folder's own path
// is, since a socket path holds at most 107 bytes.
std::string socket_path_via(int run_folder) {
    return "/proc/self/fd/" + std::to_string(run_folder) + "/" + DeviceLayout::socket_name;
}

Result<UniqueFd> listen_on(const DeviceLayout& layout, UniqueFd& run_folder) {
    std::filesystem::create_directories(layout.run());
    chmod(layout.run().c_str(), 0700);
    run_folder.reset(open(layout.run().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!run_folder.valid()) {
        return Failure{ERROR_ACCESS_DENIED, "cannot open " + layout.run().string()};
    }
    unlinkat(run_folder.get(), DeviceLayout::socket_name, 0);
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = socket_path_via(run_folder.get());
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Failure{ERROR_ACCESS_DENIED,
                       "cannot bind the device socket: " + std::string(std::strerror(errno))};
    }
    fchmodat(run_folder.get(), DeviceLayout::socket_name, 0600, 0);
    if (listen(listener.get(), 64) != 0) {
        return Failure{ERROR_ACCESS_DENIED, "cannot listen on the device socket"};
    }
    return listener;
}

void accept_clients(Device& device, int listener) {
    for (;;) {
        UniqueFd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.valid()) {
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != getuid()) {
            continue; // only the device's owner may drive it
        }
        device.add_client(std::move(connection), 0);
    }
}

void read_client(Device& device, Client& client) {
    std::byte buffer[65536];
    bool ended = false;
    while (!ended) {
        ssize_t got = recv(client.socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            client.input.insert(client.input.end(), buffer, buffer + got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        ended = true; // the peer has gone; what it sent before still counts
    }
    while (!client.closed) {
        bool malformed = false;
        auto frame = client.next_frame(malformed);
        if (malformed) {
            device.disconnect(client);
            return;
        }
        if (!frame) {
            break;
        }
        switch (frame->header.kind) {
            case wire::FrameKind::Request:
                dispatch_request(device, client, *frame);
                break;
            case wire::FrameKind::CallResult:
                complete_call(device, client, *frame);
                break;
            default:
                device.disconnect(client);
                return;
        }
        device.settle();
    }
    if (ended) {
        device.disconnect(client);
    }
}

void reap_processes(Device& device) {
    for (pid_t pid : device.processes.running()) {
        ProcessRecord* process = device.processes.find(pid);
        if (process != nullptr && device.processes.reap(*process)) {
            device.process_ended(*process);
        }
    }
}

} // namespace

int run_server(DeviceSettings settings, int ready_fd) {
    std::signal(SIGPIPE, SIG_IGN);
    Device device(std::move(settings));
    UniqueFd run_folder;
    auto listener = listen_on(device.settings().layout, run_folder);
    if (!listener) {
        std::string message = listener.failure().message + "\n";
        if (ready_fd >= 0) {
            (void)!write(ready_fd, message.data(), message.size());
            close(ready_fd);
        }
        return 1;
    }
    if (device.settings().trace) {
        device.trace = RequestTrace(device.settings().layout.run() / RequestTrace::file_name);
    }
    if (device.settings().start_shell) {
        auto shell = device.start_program(shell_program_path, std::nullopt, std::nullopt);
        if (shell) {
            device.set_shell_pid(*shell);
        }
    }
    if (ready_fd >= 0) {
        (void)!write(ready_fd, "", 1);
        close(ready_fd);
    }

    for (;;) {
        device.settle();
        device.flush();
        std::erase_if(device.clients(), [](const auto& entry) { return entry.second->closed; });
        if (device.shutting_down && device.processes.running().empty()) {
            bool pending_output = false;
            for (auto& [id, client] : device.clients()) {
                pending_output = pending_output || !client->output.empty();
            }
            if (!pending_output) {
                break;
            }
        }

        std::vector<pollfd> watched;
        std::vector<ClientId> watched_clients;
        std::vector<pid_t> watched_processes;
        watched.push_back({listener->get(), POLLIN, 0});
        for (auto& [id, client] : device.clients()) {
            short events = POLLIN;
            if (!client->output.empty()) {
                events |= POLLOUT;
            }
            watched.push_back({client->socket.get(), events, 0});
            watched_clients.push_back(id);
        }
        for (const auto& [pid, process] : device.processes.all()) {
            if (!process.ended && process.exit_watch.valid()) {
                watched.push_back({process.exit_watch.get(), POLLIN, 0});
                watched_processes.push_back(pid);
            }
        }
        int timeout = -1;
        if (auto deadline = device.next_deadline()) {
            auto remaining =
                std::chrono::duration_cast<Milliseconds>(*deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(remaining + 1, 0, 1 << 30));
        }
        int ready = poll(watched.data(), watched.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        if (watched[0].revents & POLLIN) {
            accept_clients(device, listener->get());
        }
        for (std::size_t index = 0; index < watched_clients.size(); ++index) {
            const auto& entry = watched[1 + index];
            Client* client = device.client(watched_clients[index]);
            if (client == nullptr || entry.revents == 0) {
                continue;
            }
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
                read_client(device, *client);
            }
        }
        if (!watched_processes.empty()) {
            reap_processes(device);
        }
    }
    unlinkat(run_folder.get(), DeviceLayout::socket_name, 0);
    return 0;
}

} // namespace device::server
