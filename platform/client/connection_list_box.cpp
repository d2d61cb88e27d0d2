// The connection's side of a run of LB_ADDSTRING answered in the program (list_box_batch.h):
// adding to the copy, finding the list again, and sending the batch on.
#include "connection.h"

#include <windows.h>

namespace device::client {

namespace {

// A batch is sent on when it holds this many texts or characters, whatever comes next.
constexpr std::size_t batch_texts = 4096;
constexpr std::size_t batch_characters = std::size_t{1} << 18;

} // namespace

std::optional<std::int64_t> Connection::add_list_box_item(std::uint64_t window,
                                                          std::u16string text) {
    ListBoxBatch& batch = list_box_batch_;
    if (window == batch.unbatchable_window) {
        return std::nullopt;
    }
    if (window != batch.window || batch.stale) {
        send_list_box_batch();
        batch.dialog = 0;
        batch.id = 0;
        auto contents = transact(protocol::ListBoxContentsRequest{window});
        if (!contents.batchable) {
            batch.unbatchable_window = window;
            return std::nullopt;
        }
        batch.window = window;
        batch.sorted = contents.sorted;
        batch.room = contents.room;
        batch.revision = contents.revision;
        batch.copy = ListItems(std::move(contents.items));
    }
    if (text.size() > batch.room) {
        return LB_ERRSPACE;
    }
    batch.room -= text.size();
    batch.pending_characters += text.size();
    batch.pending.push_back(text);
    std::size_t place = batch.copy.size();
    if (batch.sorted) {
        place = batch.copy.insert_sorted(std::move(text));
    } else {
        batch.copy.insert(place, std::move(text));
    }
    if (batch.pending.size() >= batch_texts || batch.pending_characters >= batch_characters) {
        send_list_box_batch(true);
    }
    return static_cast<std::int64_t>(place);
}

std::optional<std::uint64_t> Connection::batched_dialog_item(std::uint64_t dialog,
                                                             std::int32_t id) const {
    const ListBoxBatch& batch = list_box_batch_;
    if (batch.window == 0 || batch.dialog != dialog || batch.id != id) {
        return std::nullopt;
    }
    return batch.window;
}

void Connection::note_batched_dialog_item(std::uint64_t dialog, std::int32_t id,
                                          std::uint64_t window) {
    ListBoxBatch& batch = list_box_batch_;
    if (batch.window == window) {
        batch.dialog = dialog;
        batch.id = id;
    }
}

void Connection::send_list_box_batch(bool keep_copy) {
    ListBoxBatch& batch = list_box_batch_;
    if (!batch.pending.empty()) {
        protocol::ListBoxAddRequest request{batch.window, std::move(batch.pending), batch.revision};
        batch.pending.clear();
        batch.pending_characters = 0;
        if (!write_frame(socket_.get(), wire::FrameKind::Request,
                         static_cast<std::uint16_t>(protocol::RequestId::ListBoxAdd),
                         wire::encode(request))) {
            lost();
        }
        ++batch.unanswered;
        ++batch.revision; // the server counts the batch as one change
    }
    if (!keep_copy) {
        batch.window = 0;
        batch.dialog = 0;
        batch.id = 0;
        batch.stale = false;
        batch.copy.clear();
    }
}

void Connection::take_list_box_answer(const Frame& frame) {
    ListBoxBatch& batch = list_box_batch_;
    auto reply = wire::decode<protocol::ListBoxAddRequest::Reply>(frame.body);
    if (!reply || batch.unanswered == 0) {
        lost();
    }
    --batch.unanswered;
    if (!reply->in_step) {
        batch.stale = true;
    }
}

} // namespace device::client
