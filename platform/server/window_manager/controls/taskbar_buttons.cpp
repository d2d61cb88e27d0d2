/*
 * Keeps one taskbar button per dialog and turns a tap on it into a message to that dialog. The
 * dialog's handle, kept in the button's own state, is the link between the two: showing searches
 * the top-level windows for it, the procedure sends to it, and the snapshot reports it as the
 * target. Label and action are both worked out from the dialog's done_button, the label when the
 * button is shown and the action when it is tapped. A change to done_button therefore needs
 * another show call before the label follows.
 */
#include "taskbar_buttons.h"

#include "builtin_controls.h"
#include "controls.h"
#include "dialog_procedure.h"
#include "press.h"

#include "../../core/platform_windows.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

namespace device::server {

namespace {

// The button at the taskbar's right end for a dialog: "ok" (IDOK) or the close button (WM_CLOSE).
struct TaskbarButtonState {
    std::uint64_t dialog = 0;
    Press press;
};

const char16_t* label_for(const Device& device, WindowHandle dialog) {
    // A window without dialog state counts as one that did not ask for "ok", so it gets "X",
    // matching the WM_CLOSE its tap sends.
    const auto* state = state_of<DialogState>(device, dialog);
    return state != nullptr && state->done_button ? u"ok" : u"X";
}

WindowHandle button_of(const Device& device, WindowHandle dialog) {
    for (WindowHandle button : device.windows.top_level()) {
        const auto* state = state_of<TaskbarButtonState>(device, button);
        if (state != nullptr && state->dialog == dialog) {
            return button;
        }
    }
    // 0 stands for no button, which the caller's test relies on to decide whether to create one.
    return 0;
}

} // namespace

void show_taskbar_button(Device& device, WindowHandle dialog) {
    const Window* frame = device.windows.inspect(dialog);
    if (frame == nullptr || !frame->visible()) {
        return; // a dialog still being made gets its button when it is shown
    }
    if (WindowHandle existing = button_of(device, dialog)) {
        // Only the text can go stale here, so place, owner and press state stay as they are.
        device.windows.find(existing)->text = label_for(device, dialog);
        return;
    }
    const Display& display = device.settings().display;
    Window button;
    button.class_name = taskbar_button_control.class_name;
    button.text = label_for(device, dialog);
    button.style = WS_POPUP | WS_VISIBLE;
    button.ex_style = WS_EX_TOPMOST;
    // finish_dialog finds the button through this owner and destroys it before the dialog.
    button.owner = dialog;
    button.owner_pid = frame->owner_pid;
    button.procedures = {device.procedures.of_builtin(taskbar_button_control)};
    // The false fills the nested Press: the button starts unpressed.
    button.control = TaskbarButtonState{dialog, false};
    // A square as high as the taskbar: with a width of 240 and a height of 26 it spans 214 to 240.
    button.rect = {display.width - display.taskbar_height, 0, display.width,
                   display.taskbar_height};
    create_platform_window(device, std::move(button));
}

void run_taskbar_button_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                                  std::uint64_t wparam, std::int64_t lparam,
                                  protocol::MessageData data, CallCompletion done) {
    auto* state = state_of<TaskbarButtonState>(device, handle);
    if (state == nullptr) {
        run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                              std::move(done));
        return;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            // The result is dropped because a stylus-down never ends a press; the call is made to
            // record it.
            state->press.take(message);
            done(answer_with(0));
            return;
        case WM_LBUTTONUP: {
            WindowHandle dialog = state->dialog;
            // take comes first so that the press is cleared even when the dialog is already gone.
            if (!state->press.take(message) || device.windows.inspect(dialog) == nullptr) {
                done(answer_with(0));
                return;
            }
            const auto* dialog_state = state_of<DialogState>(device, dialog);
            bool done_button = dialog_state != nullptr && dialog_state->done_button;
            SentMessage press = done_button ? SentMessage{dialog, WM_COMMAND, IDOK, 0}
                                            : SentMessage{dialog, WM_CLOSE, 0, 0};
            // The stylus-up is answered only after the dialog's message is over, and the callback
            // leaves the button's state alone, since the button may have gone with the dialog.
            send_in_order(device, {press}, [done] { done(answer_with(0)); });
            return;
        }
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

void snapshot_taskbar_button(const Device&, const Window& button,
                             protocol::WindowSnapshot& snapshot) {
    if (const auto* state = state_of<TaskbarButtonState>(button)) {
        snapshot.target = state->dialog;
    }
}

const ControlDescriptor taskbar_button_control{.kind = protocol::WindowKind::TaskbarButton,
                                               .class_name = u"TaskbarButton",
                                               .procedure = run_taskbar_button_procedure,
                                               .snapshot = snapshot_taskbar_button,
                                               .goes_with_owner = true};

} // namespace device::server
