// The Edit class: one line of text with a selection and a caret. Typed characters
// replace the selection; the Back key (a back-space character, or the Back key handed on with
// SHSendBackToFocusWindow) deletes the selection or the character before the caret. An
// ES_NUMBER edit refuses what is not a digit, and EM_LIMITTEXT caps what can be typed, not what
// WM_SETTEXT puts there. Typing that changes the text, and WM_SETTEXT on a single-line edit,
// tell the parent with EN_UPDATE and then EN_CHANGE, as desktop Win32's edit does (before and
// after it would show the new text); typing refused by the limit tells it with EN_MAXTEXT. A
// disabled or read-only edit takes no typing.
#include "builtin_controls.h"
#include "controls.h"

#include "../services/window_state_changes.h"

#include "../../core/message_words.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"
#include "../../../include/shell_constants.h"

#include <algorithm>

namespace device::server {

namespace {

// Default text limit of an edit control until EM_LIMITTEXT changes it.
inline constexpr std::uint32_t default_edit_limit = 0x7FFF;

struct EditState {
    std::uint32_t limit = default_edit_limit;
    // The selection, in characters; the caret is at selection_end. Both stay within the text.
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
};

constexpr std::uint32_t largest_limit = 0x7FFFFFFE; // EM_LIMITTEXT with 0

// The edit's state, its selection kept within the text whatever changed the text.
EditState& edit_state(Window& edit) {
    EditState& state = ensure_state<EditState>(edit);
    state.selection_start = std::min(state.selection_start, edit.text.size());
    state.selection_end = std::min(state.selection_end, edit.text.size());
    return state;
}

void changed(Device& device, WindowHandle handle, CallCompletion done, std::int64_t answer = 0) {
    notify_parent(device, handle, EN_UPDATE, [&device, handle, done, answer] {
        notify_parent(device, handle, EN_CHANGE, [done, answer] { done(answer_with(answer)); });
    });
}

void delete_back(Device& device, Window& edit, CallCompletion done) {
    EditState& state = edit_state(edit);
    std::size_t first = std::min(state.selection_start, state.selection_end);
    std::size_t last = std::max(state.selection_start, state.selection_end);
    if (first == last) {
        if (first == 0) {
            done(answer_with(0));
            return;
        }
        --first;
    }
    edit.text.erase(first, last - first);
    state.selection_start = state.selection_end = first;
    changed(device, edit.handle, std::move(done));
}

void type_character(Device& device, Window& edit, char16_t character, CallCompletion done) {
    if (character == VK_BACK) {
        delete_back(device, edit, std::move(done));
        return;
    }
    bool digit = character >= u'0' && character <= u'9';
    if (character < 0x20 || ((edit.style & ES_NUMBER) != 0 && !digit)) {
        done(answer_with(0)); // the device refuses it with a beep
        return;
    }
    EditState& state = edit_state(edit);
    std::size_t first = std::min(state.selection_start, state.selection_end);
    std::size_t last = std::max(state.selection_start, state.selection_end);
    if (edit.text.size() - (last - first) + 1 > state.limit) {
        notify_parent(device, edit.handle, EN_MAXTEXT, [done] { done(answer_with(0)); });
        return;
    }
    edit.text.replace(first, last - first, 1, character);
    state.selection_start = state.selection_end = first + 1;
    changed(device, edit.handle, std::move(done));
}

bool takes_typing(const Window& edit) {
    return edit.enabled() && (edit.style & ES_READONLY) == 0;
}

void snapshot_edit(const Device&, const Window& edit, protocol::WindowSnapshot& snapshot) {
    const auto* state = state_of<EditState>(edit);
    snapshot.text_limit = state != nullptr ? state->limit : default_edit_limit;
}

} // namespace

void run_edit_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                        std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                        CallCompletion done) {
    Window* edit = device.windows.find(handle);
    if (edit == nullptr) {
        done(std::nullopt);
        return;
    }
    switch (message) {
        case WM_SETTEXT: {
            edit->text = data.text.value_or(u"");
            EditState& state = edit_state(*edit);
            // New text puts the caret before its first character, as on desktop Win32.
            state.selection_start = state.selection_end = 0;
            if ((edit->style & ES_MULTILINE) != 0) {
                done(answer_with(1));
                return;
            }
            changed(device, handle, std::move(done), 1);
            return;
        }
        case WM_CHAR:
            if (!takes_typing(*edit)) {
                done(answer_with(0));
                return;
            }
            type_character(device, *edit, static_cast<char16_t>(wparam), std::move(done));
            return;
        case WM_HOTKEY:
            if (unpack_words(lparam).high != VK_TBACK || !takes_typing(*edit)) {
                done(answer_with(0));
                return;
            }
            delete_back(device, *edit, std::move(done));
            return;
        case EM_LIMITTEXT:
            edit_state(*edit).limit =
                wparam == 0
                    ? largest_limit
                    : static_cast<std::uint32_t>(std::min<std::uint64_t>(wparam, largest_limit));
            done(answer_with(0));
            return;
        case EM_GETLIMITTEXT:
            done(answer_with(edit_state(*edit).limit));
            return;
        case EM_SETSEL: {
            EditState& state = edit_state(*edit);
            auto start = static_cast<std::int32_t>(wparam);
            auto end = static_cast<std::int32_t>(lparam);
            std::size_t length = edit->text.size();
            if (start < 0) {
                state.selection_start = state.selection_end; // -1: no selection, the caret stays
            } else {
                state.selection_start =
                    std::min<std::size_t>(static_cast<std::size_t>(start), length);
                state.selection_end =
                    end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
            }
            done(answer_with(0));
            return;
        }
        case EM_GETSEL: {
            EditState& state = edit_state(*edit);
            std::size_t first = std::min(state.selection_start, state.selection_end);
            std::size_t last = std::max(state.selection_start, state.selection_end);
            auto start = static_cast<std::uint32_t>(first);
            auto end = static_cast<std::uint32_t>(last);
            // The answer packs both ends; the two pointers, where given, get them whole.
            protocol::MessageData ends;
            ends.words = {start, end};
            done(answer_with(pack_words(start, end), std::move(ends)));
            return;
        }
        case WM_SETFOCUS:
            notify_parent(device, handle, EN_SETFOCUS, [done] { done(answer_with(0)); });
            return;
        case WM_KILLFOCUS:
            notify_parent(device, handle, EN_KILLFOCUS, [done] { done(answer_with(0)); });
            return;
        case WM_LBUTTONDOWN:
            if (!edit->enabled()) {
                done(answer_with(0));
                return;
            }
            edit_state(*edit).selection_start = edit_state(*edit).selection_end = edit->text.size();
            set_focus(device, handle, [done] { done(answer_with(0)); });
            return;
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

const ControlDescriptor edit_control{.kind = protocol::WindowKind::Edit,
                                     .class_name = u"Edit",
                                     .registered = true,
                                     .atom = 0x0081,
                                     .procedure = run_edit_procedure,
                                     .snapshot = snapshot_edit};

} // namespace device::server
