// The one connection of a device program to its device server. Every platform call is a
// request on it; while the program waits for its reply, the server may hand it calls of its own
// window procedures, which run at once, nested to any depth.
#pragma once

#include "folder_searches.h"
#include "list_box_batch.h"
#include "loaded_libraries.h"
#include "open_files.h"

#include "../common/frame_io.h"
#include "../common/unique_fd.h"
#include "../protocol/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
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
        using Traits = protocol::RequestTraits<Request>;
        constexpr auto id = Traits::id;
        // The list box batch's pending additions go first, unless the request's mark in the list
        // of requests says it leaves them pending (ListBoxCopy).
        if constexpr (Traits::list_box_copy != protocol::ListBoxCopy::Untouched) {
            send_list_box_batch(keeps_list_box_copy(request));
        }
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
    // False for a detached session, which has no server to ask.
    bool has_server() const { return socket_.valid(); }
    void set_session(protocol::HelloRequest::Reply session) { session_ = std::move(session); }
    // LB_ADDSTRING to a list box of the program's own, answered here when it can be (see
    // list_box_batch.h): the new item's index, or nothing when the message must be sent.
    std::optional<std::int64_t> add_list_box_item(std::uint64_t window, std::u16string text);
    // The list box a batch is open for, when it was found as this control of this dialog.
    std::optional<std::uint64_t> batched_dialog_item(std::uint64_t dialog, std::int32_t id) const;
    void note_batched_dialog_item(std::uint64_t dialog, std::int32_t id, std::uint64_t window);
    // The program's open FindFirstFileW searches.
    FolderSearches& folder_searches() { return folder_searches_; }
    // The program's files open with CreateFileW.
    OpenFiles& open_files() { return open_files_; }
    // The device libraries the program has loaded.
    LoadedLibraries& libraries() { return libraries_; }

    explicit Connection(UniqueFd socket) : socket_(std::move(socket)) {}

  private:
    // Sends the pending additions without waiting for their answer, and forgets the copy unless
    // `keep_copy`.
    void send_list_box_batch(bool keep_copy = false);
    // Whether the list box batch's copy stays true through the request, by its mark (ListBoxCopy).
    template <typename Request> bool keeps_list_box_copy(const Request& request) const {
        using protocol::ListBoxCopy;
        constexpr auto copy = protocol::RequestTraits<Request>::list_box_copy;
        if constexpr (copy == ListBoxCopy::KeepsUnlessChanged) {
            return request.window != list_box_batch_.window ||
                   leaves_list_box_items(request.message);
        } else if constexpr (copy == ListBoxCopy::KeepsUnlessNamed) {
            return request.window != list_box_batch_.window;
        } else {
            return copy == ListBoxCopy::Keeps;
        }
    }
    // Reads the answer of a batch sent before the request now waiting.
    void take_list_box_answer(const Frame& frame);
    Frame await_reply(std::uint16_t id);
    void run_call(const Frame& frame);
    [[noreturn]] void lost();

    UniqueFd socket_;
    FrameReader reader_;
    protocol::HelloRequest::Reply session_;
    FolderSearches folder_searches_;
    OpenFiles open_files_;
    LoadedLibraries libraries_;
    ListBoxBatch list_box_batch_;
};

} // namespace device::client
