/*
 * Runs the server's own window procedures. One switch sends a message to the handler for its kind,
 * and kinds without one get the default handling of text and close messages. Results go to the
 * completion callback instead of being returned, so that an answer can come later, as it does for
 * closing a window. A separate function adds a message box's fields, and then those of controls,
 * to the device tool's output.
 */
#include "builtin_procedures.h"

#include "controls.h"

#include "../common/text.h"
#include "../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

protocol::ProcedureResult answer(std::int64_t value, protocol::MessageData data = {}) {
    return protocol::ProcedureResult{value, std::move(data)};
}

void default_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                       std::uint64_t wparam, protocol::MessageData data, CallCompletion done) {
    Window* window = device.windows.find(handle);
    // An unknown handle completes with nullopt, which the caller can tell apart from an answer of
    // 0.
    if (window == nullptr) {
        done(std::nullopt);
        return;
    }
    switch (message) {
        case WM_SETTEXT:
            // A message that carries no text clears the window's text.
            window->text = data.text.value_or(u"");
            done(answer(1));
            return;
        case WM_GETTEXT: {
            // Zero has to be caught first: wparam - 1 would wrap to the largest value and the
            // whole text would be returned.
            if (wparam == 0) {
                done(answer(0, {std::u16string()}));
                return;
            }
            // The count in wparam includes the terminator, so one character less is copied: with
            // wparam 5, "Button" gives "Butt" and the answer 4.
            std::u16string text =
                window->text.substr(0, std::min<std::size_t>(window->text.size(), wparam - 1));
            // Measured before the text is moved into the answer.
            auto length = static_cast<std::int64_t>(text.size());
            done(answer(length, {std::move(text)}));
            return;
        }
        case WM_GETTEXTLENGTH:
            done(answer(static_cast<std::int64_t>(window->text.size())));
            return;
        case WM_CLOSE:
            // The answer waits for the destruction's own callback, which holds a copy of done
            // because it may run after this function has returned.
            device.destroy_window(handle, [done] { done(answer(0)); });
            return;
        default:
            done(answer(0));
    }
}

} // namespace

void run_builtin_procedure(Device& device, BuiltinProcedure procedure, WindowHandle window,
                           std::uint32_t message, std::uint64_t wparam, std::int64_t lparam,
                           protocol::MessageData data, CallCompletion done) {
    // There is no default case: a kind added to the enum needs its own case here, or done would
    // never be called.
    switch (procedure) {
        case BuiltinProcedure::Default:
        case BuiltinProcedure::MessageBox:
        case BuiltinProcedure::None:
        case BuiltinProcedure::Static:
        case BuiltinProcedure::ListBox:
        case BuiltinProcedure::ScrollBar:
            default_procedure(device, window, message, wparam, std::move(data), std::move(done));
            return;
        case BuiltinProcedure::Dialog:
            run_dialog_procedure(device, window, message, wparam, lparam, std::move(data),
                                 std::move(done));
            return;
        case BuiltinProcedure::Button:
            run_button_procedure(device, window, message, wparam, lparam, std::move(data),
                                 std::move(done));
            return;
        case BuiltinProcedure::Edit:
            run_edit_procedure(device, window, message, wparam, lparam, std::move(data),
                               std::move(done));
            return;
        case BuiltinProcedure::MenuBar:
            run_menu_bar_procedure(device, window, message, wparam, lparam, std::move(data),
                                   std::move(done));
            return;
        case BuiltinProcedure::SoftKey:
            run_soft_key_procedure(device, window, message, wparam, lparam, std::move(data),
                                   std::move(done));
            return;
        case BuiltinProcedure::MenuPopup:
            run_menu_item_procedure(device, window, message, wparam, lparam, std::move(data),
                                    std::move(done));
            return;
        case BuiltinProcedure::TaskbarButton:
            run_taskbar_button_procedure(device, window, message, wparam, lparam, std::move(data),
                                         std::move(done));
            return;
    }
}

void add_builtin_window_fields(const Device& device, const Window& window, Json& json) {
    // A message box is recognised by its entry in message_boxes, not by its procedure; other
    // windows skip these fields.
    if (auto box = device.message_boxes.find(window.handle); box != device.message_boxes.end()) {
        json["caption"] = to_utf8(box->second.caption);
        json["style"] = box->second.style;
        json["owner"] = box->second.owner;
    }
    add_control_fields(device, window, json);
}

} // namespace device::server
