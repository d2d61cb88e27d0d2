// DefWindowProcW's handling, which every window's chain ends in: the window's text, WM_CLOSE
// destroying the window, and WM_MOUSEACTIVATE asking a child's parent first.
#include "builtin_controls.h"
#include "controls.h"

#include "../../core/window_life.h"

#include "../../../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

protocol::MessageData text_data(std::u16string text) {
    protocol::MessageData data;
    data.text = std::move(text);
    return data;
}

} // namespace

// Each path hands `done` one answer, some only after another window or the destruction has
// finished. A window that no longer exists gives nullopt, which callers can tell from a result of
// 0.
void run_default_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                           std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                           CallCompletion done) {
    const Window* window = device.windows.inspect(handle);
    if (window == nullptr) {
        done(std::nullopt);
        return;
    }
    switch (message) {
        case WM_SETTEXT:
            // Message data without a text clears the window's text.
            device.windows.find(handle)->text = data.text.value_or(u"");
            done(answer_with(1));
            return;
        case WM_GETTEXT: {
            // Without this early answer, wparam - 1 would wrap round to a huge count and the whole
            // text would be returned.
            if (wparam == 0) {
                done(answer_with(0, text_data(u"")));
                return;
            }
            // wparam counts the terminating null, so one place is kept for it: with wparam 4,
            // "Hello" gives "Hel" and the result 3.
            std::u16string text =
                window->text.substr(0, std::min<std::size_t>(window->text.size(), wparam - 1));
            // The length is read before the text is moved away in the next call.
            auto length = static_cast<std::int64_t>(text.size());
            done(answer_with(length, text_data(std::move(text))));
            return;
        }
        case WM_GETTEXTLENGTH:
            done(answer_with(static_cast<std::int64_t>(window->text.size())));
            return;
        case WM_CLOSE:
            destroy_window(device, handle, [done] { done(answer_with(0)); });
            return;
        case WM_MOUSEACTIVATE:
            // A child answers as its parent does, when the parent answers at all.
            if (window->parent == 0) {
                done(answer_with(MA_ACTIVATE));
                return;
            }
            // A parent that also ends up here asks its own parent, so the question climbs until a
            // window answers or has no parent. No result, or 0, counts as MA_ACTIVATE.
            device.send_message(
                window->parent, message, wparam, lparam, {},
                [done](std::optional<protocol::ProcedureResult> result) {
                    done(answer_with(result && result->result != 0 ? result->result : MA_ACTIVATE));
                });
            return;
        default:
            done(answer_with(0));
    }
}

// `registered` and `atom` keep their defaults, so register_builtin_classes skips this control and
// control_of_atom never returns it.
const ControlDescriptor default_window{.kind = protocol::WindowKind::Plain,
                                       .class_name = u"",
                                       .procedure = run_default_procedure,
                                       .standard_scroll_bar = true};

} // namespace device::server
