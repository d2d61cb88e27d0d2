// The Button class: push buttons, check boxes (two- and three-state, automatic or not), radio
// buttons and group boxes. A tap clicks the button: an automatic check box changes its state,
// an automatic radio button checks itself and unchecks the others of its group, and the parent
// hears of it as WM_COMMAND with BN_CLICKED. A disabled button ignores the stylus.
#include "builtin_controls.h"
#include "controls.h"
#include "press.h"

#include "../services/window_state_changes.h"

#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

struct ButtonState {
    std::uint32_t check = 0; // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    Press press;
};

std::uint32_t kind_of(const Window& window) {
    return window.style & BS_TYPEMASK;
}

// The siblings of a radio button in its group: from the nearest one at or before it with
// WS_GROUP up to the next one with WS_GROUP.
std::vector<WindowHandle> group_of(const Device& device, const Window& button) {
    const Window* parent = device.windows.inspect(button.parent);
    if (parent == nullptr) {
        return {button.handle};
    }
    const auto& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), button.handle);
    auto start = self;
    while (start != siblings.begin()) {
        const Window* candidate = device.windows.inspect(*start);
        if (candidate != nullptr && (candidate->style & WS_GROUP) != 0) {
            break;
        }
        --start;
    }
    auto end = self + 1;
    while (end != siblings.end()) {
        const Window* candidate = device.windows.inspect(*end);
        if (candidate != nullptr && (candidate->style & WS_GROUP) != 0) {
            break;
        }
        ++end;
    }
    return {start, end};
}

void click(Device& device, WindowHandle handle, CallCompletion done) {
    Window* button = device.windows.find(handle);
    if (button == nullptr) {
        done(std::nullopt);
        return;
    }
    auto& state = ensure_state<ButtonState>(*button);
    switch (kind_of(*button)) {
        case BS_GROUPBOX:
            done(answer_with(0));
            return;
        case BS_AUTOCHECKBOX:
            state.check = state.check == 0 ? 1 : 0;
            break;
        case BS_AUTO3STATE:
            state.check = (state.check + 1) % 3;
            break;
        case BS_AUTORADIOBUTTON:
            for (WindowHandle member : group_of(device, *button)) {
                Window* other = device.windows.find(member);
                if (member != handle && other != nullptr && kind_of(*other) == BS_AUTORADIOBUTTON) {
                    ensure_state<ButtonState>(*other).check = 0;
                }
            }
            state.check = 1;
            break;
        default:
            break;
    }
    notify_parent(device, handle, BN_CLICKED, [done] { done(answer_with(0)); });
}

void snapshot_button(const Device&, const Window& window, protocol::WindowSnapshot& snapshot) {
    const auto* state = state_of<ButtonState>(window);
    snapshot.checked = state != nullptr ? state->check : 0;
}

} // namespace

bool is_group_box(const Device& device, const Window& window) {
    return builtin_control_of(device, window) == &button_control && kind_of(window) == BS_GROUPBOX;
}

void run_button_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                          std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                          CallCompletion done) {
    Window* button = device.windows.find(handle);
    if (button == nullptr) {
        done(std::nullopt);
        return;
    }
    auto& state = ensure_state<ButtonState>(*button);
    switch (message) {
        case BM_GETCHECK:
            done(answer_with(state.check));
            return;
        case BM_SETCHECK:
            if (kind_of(*button) != BS_PUSHBUTTON && kind_of(*button) != BS_DEFPUSHBUTTON &&
                kind_of(*button) != BS_GROUPBOX) {
                // Only a three-state box holds the third, indeterminate state.
                bool three_states =
                    kind_of(*button) == BS_3STATE || kind_of(*button) == BS_AUTO3STATE;
                state.check = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(wparam, three_states ? 2 : 1));
            }
            done(answer_with(0));
            return;
        case BM_CLICK:
            click(device, handle, std::move(done));
            return;
        case WM_LBUTTONDOWN:
            if (!button->enabled() || kind_of(*button) == BS_GROUPBOX) {
                done(answer_with(0));
                return;
            }
            state.press.take(message);
            set_focus(device, handle, [done] { done(answer_with(0)); });
            return;
        case WM_LBUTTONUP: {
            if (!state.press.take(message) || !button->enabled()) {
                done(answer_with(0));
                return;
            }
            click(device, handle, std::move(done));
            return;
        }
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

const ControlDescriptor button_control{.kind = protocol::WindowKind::Button,
                                       .class_name = u"Button",
                                       .registered = true,
                                       .atom = 0x0080,
                                       .procedure = run_button_procedure,
                                       .snapshot = snapshot_button};

} // namespace device::server
