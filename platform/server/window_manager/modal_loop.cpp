/*
 * Runs a modal dialog's message loop as a wait that is polled, so that the server never blocks in
 * it. run_modal_loop starts the dialog and returns an answer whose condition, step, gives nothing
 * until the dialog has ended. The wait and the completion callbacks share one ModalLoop: `busy` is
 * set before each piece of work and cleared by its callback, which keeps the work to one piece at
 * a time.
 */
#include "modal_loop.h"

#include "dialogs.h"

#include "../core/control_windows.h"

#include "../../include/device_constants.h"

#include <memory>

namespace device::server {

namespace {

struct ModalLoop {
    WindowHandle dialog = 0;
    DialogEnding ending;
    bool busy = true;   // starting, running one message or ending
    bool shown = false; // the dialog is shown when its queue first has nothing in it
    bool ending_started = false;
    bool ended = false;
    std::int64_t result = 0;
};

// Over means any of: the window is gone, it no longer has dialog state, a result has been set, or
// it is being destroyed.
bool dialog_is_over(const Device& device, const ModalLoop& loop) {
    const Window* window = device.windows.inspect(loop.dialog);
    const auto* state = window != nullptr ? state_of<DialogState>(*window) : nullptr;
    return state == nullptr || state->result.has_value() || window->destroying;
}

// One step of the loop; nothing while the loop waits for something.
std::optional<protocol::DialogBoxRequest::Reply> step(Device& device, ClientId client_id, pid_t pid,
                                                      const std::shared_ptr<ModalLoop>& loop) {
    // The loop goes round after each piece of work because its callback may already have run; if
    // it has not, `busy` ends the next round.
    for (;;) {
        if (loop->ended) {
            return protocol::DialogBoxRequest::Reply{loop->result, 0};
        }
        Client* self = device.client(client_id);
        if (loop->busy || self == nullptr || !self->incoming_calls.empty()) {
            return std::nullopt;
        }
        if (dialog_is_over(device, *loop)) {
            const auto* state = state_of<DialogState>(device, loop->dialog);
            // A dialog that went away without a result leaves the reply's value at 0.
            if (state != nullptr && state->result) {
                loop->result = *state->result;
            }
            // Set before the call: a callback that runs at once would otherwise have its clearing
            // overwritten, and the loop would stay busy for good.
            loop->busy = true;
            finish_dialog(device, loop->ending, loop->result, [loop] {
                loop->ended = true;
                loop->busy = false;
            });
            continue;
        }
        // This first take only looks, leaving the message queued, so that a WM_QUIT can be
        // recognised without being removed.
        auto next = device.queues.take(pid, MessageFilter{}, false);
        if (!next && !loop->shown) {
            loop->shown = true;
            loop->busy = true;
            show_dialog(device, loop->dialog, [loop] { loop->busy = false; });
            continue;
        }
        if (!next || next->message == WM_QUIT) {
            return std::nullopt; // a quit stays queued for the thread's own loop
        }
        device.queues.take(pid, MessageFilter{}, true);
        device.queues.mark_seen(pid);
        if (next->window == 0 || device.windows.inspect(next->window) == nullptr) {
            continue; // a thread message has no window to go to inside a dialog's loop
        }
        loop->busy = true;
        device.send_message(
            next->window, next->message, next->wparam, next->lparam, {},
            [loop](std::optional<protocol::ProcedureResult>) { loop->busy = false; });
    }
}

} // namespace

Answer<protocol::DialogBoxRequest::Reply>
run_modal_loop(Device& device, Client& client, WindowHandle dialog, std::int64_t init_param) {
    auto loop = std::make_shared<ModalLoop>();
    loop->dialog = dialog;
    // Fetched before the dialog starts, because its window may no longer exist when finish_dialog
    // needs this.
    loop->ending = ending_of(device, dialog);
    start_dialog(device, dialog, init_param, [loop] { loop->busy = false; });
    // The client is captured by id and looked up in each step, since it may be gone by then.
    return answer_when<protocol::DialogBoxRequest::Reply>(
        [&device, client_id = client.id, pid = client.pid, loop] {
            return step(device, client_id, pid, loop);
        });
}

} // namespace device::server
