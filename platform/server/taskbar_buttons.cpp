/*
 * Gives a visible dialog a button in the taskbar's corner and turns a tap on it into a message to
 * that dialog. Showing creates the button window, or relabels the one already there, and records
 * its dialog in the device's control state. The button's procedure later finds the dialog through
 * that record. The dialog's done_button flag decides both the label and the message sent.
 */
#include "taskbar_buttons.h"

#include "controls.h"
#include "message_sequences.h"
#include "platform_windows.h"

#include "../include/device_constants.h"

namespace device::server {

namespace {

const char16_t* label_for(const Device& device, WindowHandle dialog) {
    auto state = device.controls.dialogs.find(dialog);
    return state != device.controls.dialogs.end() && state->second.done_button ? u"ok" : u"X";
}

// The map is keyed by button, so finding a dialog's button means searching the entries. An entry
// whose window is gone is skipped, which lets the dialog get a new button; 0 means it has none.
WindowHandle button_of(const Device& device, WindowHandle dialog) {
    for (const auto& [button, state] : device.controls.taskbar_buttons) {
        if (state.dialog == dialog && device.windows.find(button) != nullptr) {
            return button;
        }
    }
    return 0;
}

} // namespace

void show_taskbar_button(Device& device, WindowHandle dialog) {
    const Window* frame = device.windows.find(dialog);
    if (frame == nullptr || !frame->visible()) {
        return; // a dialog still being made gets its button when it is shown
    }
    // A repeated call only refreshes the label, so a dialog whose done_button changed keeps a
    // single button.
    if (WindowHandle existing = button_of(device, dialog)) {
        device.windows.find(existing)->text = label_for(device, dialog);
        return;
    }
    const Display& display = device.settings().display;
    Window button;
    button.class_name = u"TaskbarButton";
    button.text = label_for(device, dialog);
    button.style = WS_POPUP | WS_VISIBLE;
    button.ex_style = WS_EX_TOPMOST;
    button.owner = dialog;
    button.owner_pid = frame->owner_pid;
    button.procedures = {device.procedures.of_builtin(BuiltinProcedure::TaskbarButton)};
    // A square at the top right: a display 240 wide with a taskbar 26 high gives 214, 0, 240, 26.
    button.rect = {display.width - display.taskbar_height, 0, display.width,
                   display.taskbar_height};
    WindowHandle handle = create_platform_window(device, std::move(button));
    device.controls.taskbar_buttons[handle] = TaskbarButtonState{dialog};
}

void run_taskbar_button_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                                  std::uint64_t wparam, std::int64_t lparam,
                                  protocol::MessageData data, CallCompletion done) {
    auto state = device.controls.taskbar_buttons.find(handle);
    // Until the entry for this handle is recorded, its messages get the default handling.
    if (state == device.controls.taskbar_buttons.end()) {
        run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                              std::move(done));
        return;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            device.controls.buttons[handle].pressed = true;
            done(answer_with(0));
            return;
        case WM_LBUTTONUP: {
            auto& pressed = device.controls.buttons[handle].pressed;
            WindowHandle dialog = state->second.dialog;
            if (!pressed || device.windows.find(dialog) == nullptr) {
                done(answer_with(0));
                return;
            }
            // Cleared before sending, so a second release without a new press sends nothing.
            pressed = false;
            auto dialog_state = device.controls.dialogs.find(dialog);
            bool done_button =
                dialog_state != device.controls.dialogs.end() && dialog_state->second.done_button;
            // The flag is read at release, not at press: "ok" sends IDOK, "X" asks the dialog to
            // close.
            SentMessage press = done_button ? SentMessage{dialog, WM_COMMAND, IDOK, 0}
                                            : SentMessage{dialog, WM_CLOSE, 0, 0};
            send_in_order(device, {press}, [done] { done(answer_with(0)); });
            return;
        }
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

} // namespace device::server
