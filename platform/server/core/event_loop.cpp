#include "event_loop.h"

#include "client_ends.h"
#include "device.h"
#include "peer_origin.h"
#include "settle.h"

#include "../../common/answer_spin.h"
#include "../../include/device_constants.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <sys/epoll.h>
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

// A descriptor held back for the moment the server has no other: with it the server takes a
// connection it has no room for and closes it at once, so that the peer hears at once rather
// than waiting in the backlog, and the listener does not stay ready for good.
class SpareDescriptor {
  public:
    SpareDescriptor() { refill(); }
    bool held() const { return spare_.valid(); }
    void refill() {
        if (!spare_.valid()) {
            spare_.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
    }
    // Closes the next waiting connection with the spare's place; false when none was waiting
    // (at the limit accept fails for want of a descriptor before it looks at the backlog).
    bool refuse_one(int listener) {
        spare_.reset();
        bool refused = UniqueFd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)).valid();
        refill();
        return refused;
    }

  private:
    UniqueFd spare_;
};

// The connections refused for want of descriptors, counted: the server's log says when it
// begins to refuse them and, once it takes one again, how many it refused, so that a flood of
// them makes two lines. Written straight to the log's descriptor: at the limit nothing else is
// certain.
class RefusedConnections {
  public:
    void refused() {
        if (count_++ == 0) {
            say("device server: out of descriptors: refusing connections\n");
        }
    }
    void accepted() {
        if (count_ != 0) {
            say("device server: " + std::to_string(count_) +
                " connections were refused for want of descriptors\n");
            count_ = 0;
        }
    }

  private:
    static void say(std::string_view line) {
        (void)!write(STDERR_FILENO, line.data(), line.size());
    }
    std::uint64_t count_ = 0;
};

// Takes the waiting connections. False when the server is out of descriptors and cannot even
// refuse them: the caller stops watching the listener until it can.
bool accept_clients(Device& device, int listener, SpareDescriptor& spare,
                    RefusedConnections& refusals) {
    for (;;) {
        UniqueFd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.valid()) {
            if (errno != EMFILE && errno != ENFILE) {
                return true;
            }
            if (!spare.held()) {
                return false;
            }
            if (!spare.refuse_one(listener)) {
                return true;
            }
            refusals.refused();
            continue;
        }
        refusals.accepted();
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != getuid()) {
            continue; // only the device's owner may drive it
        }
        if (started_by_device(device.processes, peer.pid)) {
            continue; // a device program is never the device tool
        }
        device.add_client(std::move(connection), 0);
    }
}

// A client's procedure has returned from a call the server handed it.
void complete_call(Device& device, Client& client, const Frame& frame) {
    auto result = wire::decode<protocol::ProcedureResult>(frame.body);
    if (!result || client.stack.empty() ||
        !std::holds_alternative<ActiveCall>(client.stack.back()) ||
        client.active_completions.empty()) {
        disconnect(device, client);
        return;
    }
    client.stack.pop_back();
    device.waits.recheck(client.id);
    device.trace.call_result(client, *result);
    CallCompletion completion = std::move(client.active_completions.back());
    client.active_completions.pop_back();
    completion(std::move(*result));
}

// What one read from a connection found.
enum class Received {
    Nothing,   // no bytes are waiting
    Some,      // the read filled its buffer: more may be waiting
    AllForNow, // everything that was waiting
    Ended,     // the peer has gone; what it sent before still counts
};

Received receive_once(Client& client) {
    std::byte buffer[65536];
    for (;;) {
        ssize_t got = recv(client.socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            client.input.insert(client.input.end(), buffer, buffer + got);
            return static_cast<std::size_t>(got) < sizeof buffer ? Received::AllForNow
                                                                 : Received::Some;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Received::Nothing;
        }
        return Received::Ended;
    }
}

// Takes what the connection has sent and runs its frames. `read` is what a read the caller made
// already found; Some when it made none. Once a read has taken less than its buffer, epoll
// reports the socket again if more comes.
void read_client(Device& device, Client& client, const LoopLayers& layers,
                 Received read = Received::Some) {
    while (read == Received::Some) {
        read = receive_once(client);
    }
    bool ended = read == Received::Ended;
    while (!client.closed) {
        bool malformed = false;
        auto frame = client.next_frame(malformed);
        if (malformed) {
            disconnect(device, client);
            return;
        }
        if (!frame) {
            break;
        }
        if (frame->header.kind != wire::FrameKind::Request &&
            frame->header.kind != wire::FrameKind::CallResult) {
            disconnect(device, client);
            return;
        }
        try {
            if (frame->header.kind == wire::FrameKind::Request) {
                layers.run_request(device, client, *frame);
            } else {
                complete_call(device, client, *frame);
            }
        } catch (const std::exception& error) {
            cut_off(device, client, error.what()); // the server goes on for everyone else
        }
        settle(device);
    }
    device.waits.recheck(client.id);
    if (ended) {
        disconnect(device, client);
    }
}

// What a descriptor in the loop's epoll set stands for: the listener, a connection or a
// process's pidfd, with the connection's id or the process's pid.
enum class Watched : std::uint64_t { Listener = 0, Connection = 1, ProcessEnd = 2 };

std::uint64_t watch_tag(Watched kind, std::uint64_t value) {
    return (static_cast<std::uint64_t>(kind) << 56) | value;
}

// The loop's epoll set: it hears only of the descriptors that are ready, so a wake-up costs the
// same however many connections and processes the device holds.
class ReadinessSet {
  public:
    ReadinessSet() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}
    bool valid() const { return epoll_.valid(); }
    void add(int fd, std::uint32_t events, std::uint64_t tag) {
        epoll_event event{events, {.u64 = tag}};
        epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event);
    }
    void change(int fd, std::uint32_t events, std::uint64_t tag) {
        epoll_event event{events, {.u64 = tag}};
        epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, fd, &event);
    }
    void remove(int fd) { epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr); }
    // With a time-out, after a look for what is about to come, if looking has lately paid
    // (answer_spin.h). Three looks in four ask `early` instead of the set: the read of the
    // connection whose frame is expected, which takes the frame in the same system call that
    // finds it; it answers true when it took something, and wait then reports nothing ready.
    template <typename Early> int wait(std::span<epoll_event> ready, int timeout, Early early) {
        int got = 0;
        unsigned looks = 0;
        auto look = [&] {
            if (++looks % 4 != 0 && early()) {
                got = 0;
                return true;
            }
            got = epoll_wait(epoll_.get(), ready.data(), static_cast<int>(ready.size()), 0);
            return got != 0;
        };
        if (timeout == 0) {
            return epoll_wait(epoll_.get(), ready.data(), static_cast<int>(ready.size()), 0);
        }
        if (spin_.look(look)) {
            return got;
        }
        got = epoll_wait(epoll_.get(), ready.data(), static_cast<int>(ready.size()), timeout);
        spin_.ended();
        return got;
    }

  private:
    UniqueFd epoll_;
    AnswerSpin spin_;
};

// Watches the connections and processes that are new since the last look.
void watch_new_clients(Device& device, ReadinessSet& readiness, std::vector<pid_t>& unwatched) {
    for (ClientId id : device.take_added_clients()) {
        Client* client = device.client(id);
        if (client == nullptr) {
            continue;
        }
        readiness.add(client->socket.get(), EPOLLIN, watch_tag(Watched::Connection, id));
        if (ProcessRecord* process = device.processes.find(client->pid)) {
            if (process->exit_watch.valid()) {
                readiness.add(
                    process->exit_watch.get(), EPOLLIN,
                    watch_tag(Watched::ProcessEnd, static_cast<std::uint64_t>(process->pid)));
            } else {
                unwatched.push_back(process->pid); // no pidfd: looked at after every wake-up
            }
        }
    }
}

void reap(Device& device, pid_t pid) {
    ProcessRecord* process = device.processes.find(pid);
    if (process != nullptr && !process->ended && device.processes.reap(*process)) {
        process_ended(device, *process);
    }
}

// Connections with output the socket has not taken are watched for room to send it.
void watch_output(Device& device, ReadinessSet& readiness, std::set<ClientId>& sending) {
    const auto& unsent = device.outbox.unsent();
    for (ClientId id : unsent) {
        if (Client* client = device.client(id); client != nullptr && sending.insert(id).second) {
            readiness.change(client->socket.get(), EPOLLIN | EPOLLOUT,
                             watch_tag(Watched::Connection, id));
        }
    }
    for (auto id = sending.begin(); id != sending.end();) {
        if (unsent.contains(*id)) {
            ++id;
            continue;
        }
        if (Client* client = device.client(*id)) {
            readiness.change(client->socket.get(), EPOLLIN, watch_tag(Watched::Connection, *id));
        }
        id = sending.erase(id);
    }
}

} // namespace

int run_event_loop(DeviceSettings settings, int ready_fd, const LoopLayers& layers) {
    std::signal(SIGPIPE, SIG_IGN);
    Device device(std::move(settings));
    layers.set_up(device);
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

    ReadinessSet readiness;
    if (!readiness.valid()) {
        return 1;
    }
    readiness.add(listener->get(), EPOLLIN, watch_tag(Watched::Listener, 0));
    SpareDescriptor spare;
    RefusedConnections refusals;
    bool listening = true;
    std::vector<pid_t> unwatched;
    std::set<ClientId> sending;
    std::array<epoll_event, 64> ready_events;
    for (;;) {
        settle(device);
        device.outbox.flush([&device](ClientId id) { return device.client(id); },
                            [&device](Client& client) { disconnect(device, client); });
        device.forget_closed_clients();
        watch_new_clients(device, readiness, unwatched);
        watch_output(device, readiness, sending);
        if (!listening) {
            spare.refill();
            if (spare.held()) {
                readiness.add(listener->get(), EPOLLIN, watch_tag(Watched::Listener, 0));
                listening = true;
            }
        }
        if (device.shutting_down && !device.processes.any_running() &&
            device.outbox.unsent().empty()) {
            break;
        }
        int timeout = -1;
        if (auto deadline = device.next_deadline()) {
            auto remaining =
                std::chrono::duration_cast<Milliseconds>(*deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(remaining + 1, 0, 1 << 30));
        }
        Client* expected = device.client(device.outbox.last_sent_to());
        Received early = Received::Nothing;
        int ready = readiness.wait(ready_events, timeout, [&] {
            if (expected != nullptr && !expected->closed) {
                early = receive_once(*expected);
            }
            return early != Received::Nothing;
        });
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (early != Received::Nothing) {
            read_client(device, *expected, layers, early);
        }
        for (int index = 0; index < ready; ++index) {
            std::uint64_t tag = ready_events[index].data.u64;
            auto kind = static_cast<Watched>(tag >> 56);
            std::uint64_t value = tag & ((std::uint64_t{1} << 56) - 1);
            if (kind == Watched::Listener) {
                if (!accept_clients(device, listener->get(), spare, refusals)) {
                    readiness.remove(listener->get());
                    listening = false;
                }
            } else if (kind == Watched::Connection) {
                Client* client = device.client(value);
                if (client != nullptr &&
                    (ready_events[index].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                    read_client(device, *client, layers);
                }
            } else {
                reap(device, static_cast<pid_t>(value));
            }
        }
        std::erase_if(unwatched, [&device](pid_t pid) {
            reap(device, pid);
            const ProcessRecord* process = device.processes.find(pid);
            return process == nullptr || process->ended;
        });
    }
    unlinkat(run_folder.get(), DeviceLayout::socket_name, 0);
    return 0;
}

} // namespace device::server
