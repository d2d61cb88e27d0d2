// The one connection of a device program to its device server. Every platform call is a
// request on it; while the program waits for its reply, the server may hand it calls of its own
// window procedures, which run at once, nested to any depth.
#pragma once

#include "folder_searches.h"

#include "../common/frame_io.h"
#include "../common/unique_fd.h"
#include "../protocol/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace device::client {

class Connection {
  public:
    // The process's connection, made by the start-up code.
    static Connection& current();
    static void open(UniqueFd socket);
    // A session with no server: for running program code that touches only the device's files
    // (reading a settings file, say) inside a test process. Any other call ends the process.
    static void open_detached(protocol::HelloRequest::Reply session);
    static bool is_open();

    template <typename Request> typename Request::Reply transact(const Request& request) {
        constexpr auto id = protocol::RequestTraits<Request>::id;
        auto body = wire::encode(request);
        if (!write_frame(socket_.get(), wire::FrameKind::Request, static_cast<std::uint16_t>(id),
                         body)) {
            lost();
        }
        Frame reply = await_reply(static_cast<std::uint16_t>(id));
        auto decoded = wire::decode<typename Request::Reply>(reply.body);
        if (!decoded) {
            lost();
        }
        return std::move(*decoded);
    }

    const protocol::HelloRequest::Reply& session() const { return session_; }
    void set_session(protocol::HelloRequest::Reply session) { session_ = std::move(session); }
    // The program's open FindFirstFileW searches.
    FolderSearches& folder_searches() { return folder_searches_; }

    explicit Connection(UniqueFd socket) : socket_(std::move(socket)) {}

  private:
    Frame await_reply(std::uint16_t id);
    void run_call(const Frame& frame);
    [[noreturn]] void lost();

    UniqueFd socket_;
    protocol::HelloRequest::Reply session_;
    FolderSearches folder_searches_;
};

} // namespace device::client
