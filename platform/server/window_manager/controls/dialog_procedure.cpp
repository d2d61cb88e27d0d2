// The dialog frame's procedure: every message goes first to the program's dialog procedure.
// When that returns TRUE the message is handled and its result is DWL_MSGRESULT (WM_INITDIALOG's
// is the returned value itself); when it returns FALSE the frame does the default: WM_CLOSE
// becomes WM_COMMAND with IDCANCEL, posted to the dialog, WM_SETFOCUS passes the focus on to the
// first tab stop, and the rest is DefWindowProcW's.
#include "dialog_procedure.h"

#include "builtin_controls.h"
#include "controls.h"

#include "../services/window_state_changes.h"

#include "../../../include/device_constants.h"

namespace device::server {

WindowHandle first_tab_stop(const Device& device, WindowHandle dialog) {
    const Window* frame = device.windows.inspect(dialog);
    if (frame == nullptr) {
        return 0;
    }
    for (WindowHandle child : frame->children) {
        const Window* window = device.windows.inspect(child);
        if (window != nullptr && window->visible() && window->enabled() &&
            (window->style & WS_TABSTOP) != 0) {
            return child;
        }
    }
    return 0;
}

namespace {

void default_dialog_handling(Device& device, WindowHandle handle, std::uint32_t message,
                             std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                             CallCompletion done) {
    switch (message) {
        case WM_CLOSE: {
            if (const auto* state = state_of<DialogState>(device, handle)) {
                protocol::MessageRecord cancel;
                cancel.window = handle;
                cancel.message = WM_COMMAND;
                cancel.wparam = IDCANCEL;
                device.queues.post(state->pid, cancel);
            }
            done(answer_with(0));
            return;
        }
        case WM_INITDIALOG:
            done(answer_with(0));
            return;
        case WM_SETFOCUS: {
            // The dialog given the focus itself passes it on to its first tab stop, unless it
            // has ended (EndDialog gives it the focus on its way out).
            const auto* state = state_of<DialogState>(device, handle);
            WindowHandle first = first_tab_stop(device, handle);
            if (state == nullptr || state->result || first == 0 || device.windows.focus != handle) {
                done(answer_with(0));
                return;
            }
            set_focus(device, first, [done] { done(answer_with(0)); });
            return;
        }
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

void snapshot_dialog(const Device&, const Window& frame, protocol::WindowSnapshot& snapshot) {
    if (const auto* state = state_of<DialogState>(frame)) {
        snapshot.dialog =
            protocol::DialogSnapshot{state->owner, state->done_button, state->result.has_value()};
    }
}

} // namespace

void run_dialog_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                          std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                          CallCompletion done) {
    const auto* state = state_of<DialogState>(device, handle);
    if (state == nullptr || state->procedure == 0) {
        default_dialog_handling(device, handle, message, wparam, lparam, std::move(data),
                                std::move(done));
        return;
    }
    auto completion = [&device, handle, message, wparam, lparam, data,
                       done](std::optional<protocol::ProcedureResult> result) {
        if (!result) {
            done(std::nullopt); // the program has gone
            return;
        }
        if (result->result == 0) {
            default_dialog_handling(device, handle, message, wparam, lparam, data, done);
            return;
        }
        if (message == WM_INITDIALOG) {
            done(std::move(result));
            return;
        }
        const auto* current = state_of<DialogState>(device, handle);
        std::int64_t value = current != nullptr ? current->message_result : 0;
        done(answer_with(value, std::move(result->data)));
    };
    device.run_procedure(0, state->procedure, handle, message, wparam, lparam, data,
                         std::move(completion));
}

// The frame is no class programs create by name: DialogBoxW makes it from a template.
const ControlDescriptor dialog_frame{.kind = protocol::WindowKind::Dialog,
                                     .class_name = u"Dialog",
                                     .procedure = run_dialog_procedure,
                                     .snapshot = snapshot_dialog,
                                     .standard_scroll_bar = true,
                                     .restores_focus = true};

} // namespace device::server
