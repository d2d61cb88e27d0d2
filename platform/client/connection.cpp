/*
 * Holds the process's one connection and pumps the frames that arrive on it. A request sent by
 * transact() waits in await_reply(), which runs incoming calls until the matching reply comes. A
 * procedure run that way may itself transact, so waits stack up and the innermost reads first. One
 * of the open functions must come before current(), which otherwise ends the process.
 */
#include "connection.h"

#include "procedure_calls.h"

#include <optional>
#include <unistd.h>

namespace device::client {

namespace {
// Built on first use, so static initialisers elsewhere can call it.
std::optional<Connection>& storage() {
    static std::optional<Connection> connection;
    return connection;
}
} // namespace

Connection& Connection::current() {
    auto& connection = storage();
    if (!connection) {
        std::fputs("device: this program runs on a device: start it with devsim run\n", stderr);
        std::_Exit(1);
    }
    return *connection;
}

void Connection::open(UniqueFd socket) {
    // Replaces any earlier connection, along with its open files, searches and pending batch.
    storage().emplace(std::move(socket));
}

void Connection::open_detached(protocol::HelloRequest::Reply session) {
    storage().emplace(UniqueFd());
    storage()->set_session(std::move(session));
}

bool Connection::is_open() {
    return storage().has_value();
}

Frame Connection::await_reply(std::uint16_t id) {
    for (;;) {
        auto frame = reader_.next(socket_.get());
        if (!frame) {
            lost();
        }
        switch (frame->header.kind) {
            case wire::FrameKind::Reply:
                // A batch's answer was not waited for, so it arrives ahead of the current reply:
                // after a batch and then GetMessage, the first reply is absorbed here and the
                // second returned.
                if (frame->header.message ==
                        static_cast<std::uint16_t>(protocol::RequestId::ListBoxAdd) &&
                    id != frame->header.message) {
                    take_list_box_answer(*frame);
                    break;
                }
                if (frame->header.message != id) {
                    lost();
                }
                return std::move(*frame);
            case wire::FrameKind::Call:
                run_call(*frame);
                break;
            default:
                lost();
        }
    }
}

void Connection::run_call(const Frame& frame) {
    auto call = wire::decode<protocol::ProcedureCall>(frame.body);
    if (!call) {
        lost();
    }
    protocol::ProcedureResult result = run_local_procedure(
        call->procedure, call->window, call->message, call->wparam, call->lparam, call->data);
    // What the procedure added to a list box is there before its result is.
    send_list_box_batch();
    auto body = wire::encode(result);
    if (!write_frame(socket_.get(), wire::FrameKind::CallResult, 0, body)) {
        lost();
    }
}

// Must not return: callers dereference their empty optionals right after it.
void Connection::lost() {
    // The device has been switched off (or answered nonsense): a device program cannot go on.
    std::fputs("device: the connection to the device server was lost\n", stderr);
    std::_Exit(1);
}

} // namespace device::client
