// The connections with output to send, and the sending of it: only connections with output are
// looked at, and a peer that stops reading does not make the server hold its output without end.
#pragma once

#include "client.h"

#include <functional>
#include <set>

namespace device::server {

class Outbox {
  public:
    // Where a connection notes that it has output to send (Client::outbox).
    std::set<ClientId>* notes() { return &unsent_; }
    // Connections whose output the socket has not taken yet.
    const std::set<ClientId>& unsent() const { return unsent_; }
    // The connection the last flush sent to: the one whose frame most likely comes next, since a
    // program handed a call or given its reply answers or asks again within microseconds.
    ClientId last_sent_to() const { return last_sent_to_; }
    void forget(ClientId id) { unsent_.erase(id); }

    // Sends queued output, to the open connections `find` gives; `disconnect` ends those whose
    // peer has gone or holds too much unsent output.
    void flush(const std::function<Client*(ClientId)>& find,
               const std::function<void(Client&)>& disconnect);

  private:
    std::set<ClientId> unsent_;
    ClientId last_sent_to_ = 0;
};

} // namespace device::server
