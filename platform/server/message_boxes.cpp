/*
 * Opens message boxes as windows of the server itself, a frame with a row of buttons, and carries
 * the chosen answer back to whoever asked. The shared state is device.message_boxes, keyed by the
 * frame's handle: opening adds an entry without an answer, and a button press or the tool fills
 * the answer in. The caller has to keep asking take_message_box_answer, which hands the answer out
 * and only then closes the box. A box can thus be answered and still be on the screen for a while.
 */
#include "message_boxes.h"

#include "../common/text.h"
#include "../include/device_constants.h"

#include <vector>

namespace device::server {

namespace {

struct ButtonSpec {
    std::int32_t answer;
    const char16_t* label;
};

// Only the low four bits choose the buttons, so other style bits do not matter: 0x24 & 0x0F is 4,
// which gives Yes and No. The order is from left to right. The list is never empty, which the
// division by its size in open_message_box relies on.
std::vector<ButtonSpec> buttons_for(std::uint32_t style) {
    switch (style & 0x0F) {
        case 1:
            return {{1, u"OK"}, {2, u"Cancel"}};
        case 3:
            return {{6, u"Yes"}, {7, u"No"}, {2, u"Cancel"}};
        case 4:
            return {{6, u"Yes"}, {7, u"No"}};
        case 5:
            return {{4, u"Retry"}, {2, u"Cancel"}};
        default:
            return {{1, u"OK"}};
    }
}

// The box must have an answer by now, since it is read without a test. A handle without an entry
// is ignored.
void close_box(Device& device, WindowHandle box) {
    auto state = device.message_boxes.find(box);
    if (state == device.message_boxes.end()) {
        return;
    }
    Json fields;
    fields["hwnd"] = box;
    fields["answer"] = *state->second.answer;
    device.log.record("message-box-closed", std::move(fields));
    // The entry goes before the window, so whatever runs during the destruction no longer finds an
    // open box under this handle. The log fields are read earlier because they come from this
    // entry.
    device.message_boxes.erase(state);
    device.destroy_window(box, [] {});
}

} // namespace

WindowHandle open_message_box(Device& device, pid_t caller, WindowHandle owner,
                              const std::u16string& text, const std::u16string& caption,
                              std::uint32_t style) {
    const auto& display = device.settings().display;
    ProcedureId procedure = device.procedures.of_builtin(BuiltinProcedure::MessageBox);
    Window frame;
    frame.class_name = u"MessageBox";
    frame.text = text;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.ex_style = WS_EX_TOPMOST;
    frame.owner = owner;
    // The caller's pid is not made the owner of the frame or its buttons; it appears only in the
    // log entry. All these windows share one built-in procedure.
    frame.owner_pid = 0;
    frame.procedures = {procedure};
    // On a 240 by 320 display the margin is 20, the height 106 and the top (320 - 106) / 2 = 107,
    // so the frame is {20, 107, 220, 213}.
    std::int32_t margin = display.width / 12;
    std::int32_t height = display.height / 3;
    std::int32_t top = (display.height - height) / 2;
    frame.rect = {margin, top, display.width - margin, top + height};
    Window& created = device.windows.create(std::move(frame));
    // The handle and width are copied out here, so the reference is no longer needed once creating
    // the buttons adds more windows.
    WindowHandle box = created.handle;
    std::int32_t width = created.rect.right - created.rect.left;
    auto buttons = buttons_for(style);
    // Whole pixels only: three buttons in a width of 200 get 66 each, and 2 pixels stay free on
    // the right.
    std::int32_t button_width = width / static_cast<std::int32_t>(buttons.size());
    std::int32_t button_height = display.taskbar_height;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        Window button;
        button.class_name = u"Button";
        button.text = buttons[index].label;
        button.style = WS_CHILD | WS_VISIBLE;
        button.parent = box;
        // The control id is the answer itself, which is how press_message_box_button knows what a
        // button means.
        button.control_id = static_cast<std::uint64_t>(buttons[index].answer);
        button.owner_pid = 0;
        button.procedures = {procedure};
        auto left = static_cast<std::int32_t>(index) * button_width;
        // Child coordinates count from the frame's corner, so the row starts at 0 and ends at the
        // frame's height.
        button.rect = {left, height - button_height, left + button_width, height};
        device.windows.create(std::move(button));
    }
    device.message_boxes[box] = MessageBoxState{caption, style, owner, std::nullopt};
    device.windows.foreground = box;
    Json fields;
    fields["hwnd"] = box;
    fields["pid"] = caller;
    fields["text"] = to_utf8(text);
    fields["caption"] = to_utf8(caption);
    fields["style"] = style;
    fields["owner"] = owner;
    device.log.record("message-box", std::move(fields));
    return box;
}

// An empty result means the box is still open and unanswered. An answer can be taken once: the
// entry is then gone, and asking again gives 2, the same value as Cancel.
std::optional<std::int32_t> take_message_box_answer(Device& device, WindowHandle box) {
    auto state = device.message_boxes.find(box);
    if (state == device.message_boxes.end()) {
        return 2; // closed without an answer, as when its owner went away
    }
    if (!state->second.answer) {
        return std::nullopt;
    }
    // Copied first, because close_box erases the entry it is read from.
    std::int32_t answer = *state->second.answer;
    close_box(device, box);
    return answer;
}

Result<WindowHandle> answer_message_box(Device& device, std::int32_t answer) {
    auto order = device.windows.top_level();
    for (auto position = order.rbegin(); position != order.rend(); ++position) {
        WindowHandle handle = *position;
        auto state = device.message_boxes.find(handle);
        // A box that is answered but not yet collected is passed over, so the next answer goes to
        // the box behind it.
        if (state == device.message_boxes.end() || state->second.answer) {
            continue;
        }
        for (const auto& button : buttons_for(state->second.style)) {
            if (button.answer == answer) {
                state->second.answer = answer;
                return handle;
            }
        }
        // Only the first unanswered box is considered. If it shows Yes and No, the answer 1 fails
        // here even when a box further back has an OK button.
        return Failure{ERROR_INVALID_PARAMETER, "the message box has no such button"};
    }
    return Failure{ERROR_INVALID_WINDOW_HANDLE, "no message box is open"};
}

void press_message_box_button(Device& device, WindowHandle button) {
    const Window* window = device.windows.find(button);
    if (window == nullptr) {
        return;
    }
    auto state = device.message_boxes.find(window->parent);
    // The first answer stands: a later press changes nothing. A button whose parent is no message
    // box is ignored too.
    if (state != device.message_boxes.end() && !state->second.answer) {
        state->second.answer = static_cast<std::int32_t>(window->control_id);
    }
}

} // namespace device::server
