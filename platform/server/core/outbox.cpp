#include "outbox.h"

#include <cerrno>
#include <sys/socket.h>

namespace device::server {

namespace {

constexpr std::size_t maximum_pending_output = std::size_t{64} << 20;

} // namespace

void Outbox::flush(const std::function<Client*(ClientId)>& find,
                   const std::function<void(Client&)>& disconnect) {
    // A connection that goes while output is sent answers its callers, which may queue more.
    std::set<ClientId> blocked;
    while (!unsent_.empty()) {
        ClientId id = *unsent_.begin();
        unsent_.erase(unsent_.begin());
        Client* client = find(id);
        if (client == nullptr) {
            continue;
        }
        while (!client->closed && !client->output.empty()) {
            ssize_t sent = ::send(client->socket.get(), client->output.data(),
                                  client->output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                client->output.erase(client->output.begin(), client->output.begin() + sent);
                last_sent_to_ = id;
                continue;
            }
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                blocked.insert(id); // the loop waits for the socket to take more
                break;
            }
            disconnect(*client);
        }
        // A peer that stops reading does not make the server hold its output without end: past
        // the newest reply, however large that is, the output it has not taken is bounded.
        if (!client->closed &&
            client->output.size() > maximum_pending_output + client->newest_output) {
            disconnect(*client);
        }
    }
    unsent_ = std::move(blocked);
}

} // namespace device::server
