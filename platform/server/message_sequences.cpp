/*
 * Sends window messages strictly one after another: the next goes out only when the completion of
 * the one before has run, and done is called after the last. No loop waits for this; the position
 * travels in the callbacks as an index into a shared list. Notifying a parent takes the same path
 * with a list of one.
 */
#include "message_sequences.h"

#include "message_words.h"

#include "../include/device_constants.h"

#include <memory>

namespace device::server {

namespace {

void send_from(Device& device, std::shared_ptr<std::vector<SentMessage>> sends, std::size_t index,
               std::function<void()> done) {
    // An empty list ends here at once, so done is called in that case too.
    if (index >= sends->size()) {
        done();
        return;
    }
    const SentMessage& next = (*sends)[index];
    device.send_message(next.window, next.message, next.wparam, next.lparam, {},
                        [&device, sends, index, done](std::optional<protocol::ProcedureResult>) {
                            send_from(device, sends, index + 1, done);
                        });
}

} // namespace

void send_in_order(Device& device, std::vector<SentMessage> sends, std::function<void()> done) {
    send_from(device, std::make_shared<std::vector<SentMessage>>(std::move(sends)), 0,
              std::move(done));
}

void notify_parent(Device& device, WindowHandle control, std::uint32_t code,
                   std::function<void()> done) {
    const Window* window = device.windows.find(control);
    if (window == nullptr || window->parent == 0) {
        done();
        return;
    }
    // WM_COMMAND carries the control's id in the low word and the code in the high word: id 5 with
    // code 1 gives 0x00010005.
    auto wparam = static_cast<std::uint64_t>(
        pack_words(static_cast<std::uint32_t>(window->control_id), code));
    send_in_order(device,
                  {{window->parent, WM_COMMAND, wparam, static_cast<std::int64_t>(control)}},
                  std::move(done));
}

} // namespace device::server
