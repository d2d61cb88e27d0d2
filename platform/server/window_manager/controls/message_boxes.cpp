/*
 * Opens message boxes, lays them out, collects their answer and closes them. The frame's window
 * carries the state of the box, while its buttons are plain children whose control id is the
 * answer they stand for. Answering and closing are separate steps: a tap or the device tool stores
 * the answer in the state, and the box stays until take_message_box_answer reads the answer and
 * closes it. The first answer stands, as a box that has one takes no other.
 */
#include "message_boxes.h"

#include "builtin_controls.h"
#include "controls.h"

#include "../services/activation.h"

#include "../../core/platform_windows.h"
#include "../../core/window_life.h"

#include "../../../common/text.h"
#include "../../../include/device_constants.h"

#include <vector>

namespace device::server {

namespace {

// What the server keeps of an open message box besides its window.
struct MessageBoxState {
    std::u16string caption;
    std::uint32_t style = 0;
    std::uint64_t owner = 0;
    // Empty until the box is answered, and not overwritten after that.
    std::optional<std::int32_t> answer;
};

// The label points to a string literal, which lives as long as the program, so nothing has to own
// it.
struct ButtonSpec {
    std::int32_t answer;
    const char16_t* label;
};

// Serves both to create the buttons and to check an answer, so a box accepts from
// answer_message_box just the answers its buttons show. The order here is the order from left to
// right.
std::vector<ButtonSpec> buttons_for(std::uint32_t style) {
    // The mask leaves only the button set, so other style bits such as an icon make no difference.
    // A set not listed here gets a single OK.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNOCANCEL:
            return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNO:
            return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
        default:
            return {{IDOK, u"OK"}};
    }
}

// The box must have an answer by now, since it is read without a check; take_message_box_answer
// sees to that.
void close_box(Device& device, WindowHandle box) {
    Window* window = device.windows.find(box);
    const auto* state = window != nullptr ? state_of<MessageBoxState>(*window) : nullptr;
    if (state == nullptr) {
        return;
    }
    Json fields;
    fields["hwnd"] = box;
    fields["answer"] = *state->answer;
    device.log.record("message-box-closed", std::move(fields));
    // Ends the life of what state points to, so the answer has to be logged before this.
    window->control.reset(); // answered: the box is no longer open while it goes
    destroy_window(device, box, [] {});
}

// The frame carries what the box was opened with; its buttons, which run the frame's procedure,
// look and read as the push buttons they are.
void snapshot_message_box(const Device&, const Window& window, protocol::WindowSnapshot& snapshot) {
    // The frame and its buttons share this function, and having the state is what tells the frame
    // apart.
    if (const auto* state = state_of<MessageBoxState>(window)) {
        snapshot.message_box =
            protocol::MessageBoxSnapshot{state->caption, state->style, state->owner};
    } else {
        snapshot.kind = protocol::WindowKind::Button;
    }
}

} // namespace

// The frame and its buttons run the default procedure: their taps are the device's input
// handling's, which answers the box.
const ControlDescriptor message_box_control{.kind = protocol::WindowKind::MessageBox,
                                            .class_name = u"MessageBox",
                                            .procedure = run_default_procedure,
                                            .snapshot = snapshot_message_box};

void place_message_box(Device& device, WindowHandle box) {
    Window* frame = device.windows.find(box);
    if (frame == nullptr || state_of<MessageBoxState>(*frame) == nullptr) {
        return;
    }
    const auto& display = device.settings().display;
    // A twelfth of the width stays free on each side and the box takes a third of the height,
    // centred: 240 by 320 gives a margin of 20, a height of 106 and a top of 107, so the frame is
    // {20, 107, 220, 213}.
    std::int32_t margin = display.width / 12;
    std::int32_t height = display.height / 3;
    std::int32_t top = (display.height - height) / 2;
    frame->rect = {margin, top, display.width - margin, top + height};
    std::int32_t width = frame->rect.right - frame->rect.left;
    auto count = static_cast<std::int32_t>(frame->children.size());
    std::int32_t button_height = display.taskbar_height;
    for (std::int32_t index = 0; index < count; ++index) {
        if (Window* button =
                device.windows.find(frame->children[static_cast<std::size_t>(index)])) {
            // Counted from the frame's corner. Neighbours share an edge and the last button ends
            // at the full width: three buttons in 200 get 0 to 66, 66 to 133 and 133 to 200.
            std::int32_t left = index * width / count;
            std::int32_t right = (index + 1) * width / count;
            button->rect = {left, height - button_height, right, height};
        }
    }
}

// Returns without waiting for an answer; the handle is what take_message_box_answer is asked with
// later.
WindowHandle open_message_box(Device& device, pid_t caller, WindowHandle owner,
                              const std::u16string& text, const std::u16string& caption,
                              std::uint32_t style) {
    ProcedureId procedure = device.procedures.of_builtin(message_box_control);
    Window frame;
    frame.class_name = message_box_control.class_name;
    frame.text = text;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.ex_style = WS_EX_TOPMOST;
    frame.owner = owner;
    // The box and its buttons carry process id 0 and not that of the caller, which is only written
    // to the log.
    frame.owner_pid = 0;
    frame.procedures = {procedure};
    frame.control = MessageBoxState{caption, style, owner, std::nullopt};
    WindowHandle box = device.windows.create(std::move(frame)).handle;
    for (const auto& choice : buttons_for(style)) {
        Window button;
        button.class_name = u"Button";
        button.text = choice.label;
        button.style = WS_CHILD | WS_VISIBLE;
        button.parent = box;
        button.control_id = static_cast<std::uint64_t>(choice.answer);
        button.owner_pid = 0;
        button.procedures = {procedure};
        device.windows.create(std::move(button));
    }
    // Comes after the buttons, as the layout shares the width among the children it finds.
    place_message_box(device, box);
    // Shown as any top-level window is, so that a watcher of the log (a recording) sees it come.
    log_window_shown(device, *device.windows.inspect(box));
    set_foreground(device, box, [] {});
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

// Can be asked again and again: it gives nothing while the box waits, then the answer once. That
// call closes the box, so a later one finds no state and gives IDCANCEL; the first result has to
// be kept.
std::optional<std::int32_t> take_message_box_answer(Device& device, WindowHandle box) {
    const auto* state = state_of<MessageBoxState>(device, box);
    if (state == nullptr) {
        return IDCANCEL; // closed without an answer, as when its owner went away
    }
    if (!state->answer) {
        return std::nullopt;
    }
    // Copied out first, because close_box destroys the state it lives in.
    std::int32_t answer = *state->answer;
    close_box(device, box);
    return answer;
}

// Goes through the top-level windows from the end and stops at the first box still waiting. Only
// that box is tried: IDOK for a box with Yes and No fails, even if another box further on has an
// OK button.
Result<WindowHandle> answer_message_box(Device& device, std::int32_t answer) {
    auto order = device.windows.top_level();
    for (auto position = order.rbegin(); position != order.rend(); ++position) {
        WindowHandle handle = *position;
        auto* state = state_of<MessageBoxState>(device, handle);
        if (state == nullptr || state->answer) {
            continue;
        }
        for (const auto& button : buttons_for(state->style)) {
            if (button.answer == answer) {
                // Only noted here; the box closes when take_message_box_answer is next called for
                // it.
                state->answer = answer;
                return handle;
            }
        }
        return Failure{ERROR_INVALID_PARAMETER, "the message box has no such button"};
    }
    return Failure{ERROR_INVALID_WINDOW_HANDLE, "no message box is open"};
}

// The box is the button's parent, and the control id is the answer open_message_box put there.
// Nothing happens when the parent is no message box or already has an answer.
void press_message_box_button(Device& device, WindowHandle button) {
    const Window* window = device.windows.inspect(button);
    if (window == nullptr) {
        return;
    }
    auto* state = state_of<MessageBoxState>(device, window->parent);
    if (state != nullptr && !state->answer) {
        state->answer = static_cast<std::int32_t>(window->control_id);
    }
}

// The caption is kept in the state because the window's text holds the message. An answered box
// still gives it until its answer is taken.
std::optional<std::u16string> message_box_caption(const Device& device, WindowHandle box) {
    const auto* state = state_of<MessageBoxState>(device, box);
    if (state == nullptr) {
        return std::nullopt;
    }
    return state->caption;
}

} // namespace device::server
