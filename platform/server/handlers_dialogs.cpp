// Dialogs, their controls' state, scroll bars, the shell library's dialog calls and the menu
// bar, and the device tool's keys.
#include "handlers.h"
#include "message_words.h"
#include "control_descriptor.h"
#include "dialogs.h"
#include "hardware_keys.h"
#include "menu_bars.h"
#include "message_sequences.h"
#include "modal_loop.h"
#include "scroll_bars.h"
#include "taskbar_buttons.h"
#include "window_state_changes.h"

#include "../common/text.h"
#include "../include/device_constants.h"
#include "../include/shell_constants.h"

#include <memory>

namespace device::server {

// Starts a modal dialog for the calling process. The reply is -1 with an error code when the
// dialog cannot be made; otherwise run_modal_loop supplies the outcome, which may be a pending
// wait, so the caller can stay blocked here while the device goes on serving others.
Outcome<protocol::DialogBoxRequest> handle(Device& device, Client& client,
                                           const protocol::DialogBoxRequest& request) {
    using Reply = protocol::DialogBoxRequest::Reply;
    // Zero and procedure tokens are turned down before any window exists, so this failure leaves
    // nothing to destroy.
    if (request.procedure == 0 || protocol::is_procedure_token(request.procedure)) {
        return Reply{-1, ERROR_INVALID_PARAMETER};
    }
    auto dialog = create_dialog(device, client.pid, request);
    if (!dialog) {
        return Reply{-1, dialog.failure().code};
    }
    return run_modal_loop(device, client, *dialog, request.init_param);
}

Outcome<protocol::EndDialogRequest> handle(Device& device, Client&,
                                           const protocol::EndDialogRequest& request) {
    return protocol::EndDialogRequest::Reply{
        end_dialog(device, request.dialog, request.result) ? 0 : ERROR_INVALID_WINDOW_HANDLE};
}

// Looks up one window by its relation to another. A window that does not exist gives 0 for Parent
// and DialogItem, with no error code; Focus and Foreground ignore request.window altogether.
Outcome<protocol::RelatedWindowRequest> handle(Device& device, Client&,
                                               const protocol::RelatedWindowRequest& request) {
    using Reply = protocol::RelatedWindowRequest::Reply;
    const Window* window = device.windows.find(request.window);
    switch (request.relation) {
        case protocol::WindowRelation::Parent:
            // A child's parent; for a top-level window, its owner.
            return Reply{window == nullptr     ? 0
                         : window->parent != 0 ? window->parent
                                               : window->owner};
        case protocol::WindowRelation::DialogItem:
            if (window != nullptr) {
                for (WindowHandle child : window->children) {
                    const Window* control = device.windows.find(child);
                    // Only direct children are searched, in creation order, so the first of
                    // several with the same id wins. The stored id has 64 bits and the requested
                    // one 32, hence the cast: a control_id of 0x100000005 matches a request for 5.
                    if (control != nullptr &&
                        static_cast<std::uint32_t>(control->control_id) == request.id) {
                        return Reply{child};
                    }
                }
            }
            return Reply{0};
        case protocol::WindowRelation::Focus:
            return Reply{device.windows.focus};
        case protocol::WindowRelation::Foreground:
            return Reply{device.windows.foreground};
        case protocol::WindowRelation::MenuBar:
            return Reply{find_menu_bar(device, request.window)};
    }
    // Reached only when the relation holds a value outside the enumeration, since each case above
    // returns.
    return Refusal{"unknown window relation"};
}

// Replies whether the window was disabled before the call: enabling a disabled window gives true,
// disabling an enabled one gives false.
Outcome<protocol::EnableWindowRequest> handle(Device& device, Client&,
                                              const protocol::EnableWindowRequest& request) {
    using Reply = protocol::EnableWindowRequest::Reply;
    const Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        return Reply{false, ERROR_INVALID_WINDOW_HANDLE};
    }
    // The completion may run before set_enabled returns or long after this handler has, so the
    // slot is shared between it and the poll below. The poll finds it empty until the change has
    // been carried through.
    auto reply = std::make_shared<std::optional<Reply>>();
    // The answer is worked out while the lambda is being built, before set_enabled runs. Reading
    // the window inside the lambda body would give the new state instead of the old one.
    set_enabled(device, request.window, request.enable,
                [reply, answer = Reply{!window->enabled(), 0}] { *reply = answer; });
    return answer_when<Reply>([reply] { return *reply; });
}

// Replies with the window that had the focus before. Window 0 is accepted and passed on to
// set_focus; any other handle must name an existing window.
Outcome<protocol::SetFocusRequest> handle(Device& device, Client&,
                                          const protocol::SetFocusRequest& request) {
    using Reply = protocol::SetFocusRequest::Reply;
    if (request.window != 0 && device.windows.find(request.window) == nullptr) {
        return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    // The old focus is captured here, ahead of the call, because set_focus may already have
    // changed device.windows.focus by the time the completion runs.
    set_focus(device, request.window,
              [reply, answer = Reply{device.windows.focus, 0}] { *reply = answer; });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::SetForegroundRequest> handle(Device& device, Client&,
                                               const protocol::SetForegroundRequest& request) {
    using Reply = protocol::SetForegroundRequest::Reply;
    if (device.windows.find(request.window) == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    set_foreground(device, request.window, [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

// Moves, resizes and optionally raises a window. Both checks come before bring_to_top, so a
// rejected request leaves the z-order and the place untouched. A width or height of 0 is accepted.
Outcome<protocol::MoveWindowRequest> handle(Device& device, Client&,
                                            const protocol::MoveWindowRequest& request) {
    using Reply = protocol::MoveWindowRequest::Reply;
    if (device.windows.find(request.window) == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    if (request.width < 0 || request.height < 0) {
        return Reply{ERROR_INVALID_PARAMETER};
    }
    if (request.to_top) {
        device.windows.bring_to_top(request.window);
    }
    // The request gives a corner and a size, Rect wants edges: x 10 and width 100 become left 10
    // and right 110. Whether the corner and the size are to be applied is passed separately, as
    // request.move and request.resize.
    Rect place{request.x, request.y, request.x + request.width, request.y + request.height};
    auto reply = std::make_shared<std::optional<Reply>>();
    move_window(device, request.window, place, request.move, request.resize,
                [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

// Reads or changes the vertical scroll bar. The reply carries the state after any change, so a
// caller that sets values sees in the same answer what apply_scroll_info made of them.
Outcome<protocol::ScrollInfoRequest> handle(Device& device, Client&,
                                            const protocol::ScrollInfoRequest& request) {
    using Reply = protocol::ScrollInfoRequest::Reply;
    Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        return Reply{{}, false, ERROR_INVALID_WINDOW_HANDLE};
    }
    if (request.bar != SB_VERT) {
        return Reply{
            {}, false, ERROR_INVALID_PARAMETER}; // only a window's own vertical bar is kept
    }
    // Works on a copy. A window that has no bar yet is answered with a default, hidden one, and a
    // plain read does not give it a bar; only the set branch stores one.
    ScrollBarState bar = window->vertical_scroll.value_or(ScrollBarState{});
    if (request.set) {
        bar = apply_scroll_info(bar, request.info);
        window->vertical_scroll = bar;
    }
    return Reply{bar.info, bar.visible, 0};
}

Outcome<protocol::InitDialogRequest> handle(Device& device, Client&,
                                            const protocol::InitDialogRequest& request) {
    using Reply = protocol::InitDialogRequest::Reply;
    Window* window = device.windows.find(request.dialog);
    // The window must hold DialogState: an existing window that is not such a dialog gets the same
    // error as a missing one.
    auto* state = window != nullptr ? state_of<DialogState>(*window) : nullptr;
    if (state == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    if (request.flags & SHIDIF_DONEBUTTON) {
        state->done_button = true;
        show_taskbar_button(device, request.dialog);
    }
    if ((request.flags &
         (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) == 0) {
        return Reply{0};
    }
    // The whole space between the taskbar and the menu bar (to the bottom of the screen without
    // the menu bar). WM_SIZE tells the dialog even when its size stays.
    const Display& display = device.settings().display;
    // With a display 320 high and both bars 26 high, bottom is 294 and the dialog gets 268 rows;
    // with SHIDIF_FULLSCREENNOMENUBAR bottom is 320 and it gets 294.
    std::int32_t bottom = (request.flags & SHIDIF_FULLSCREENNOMENUBAR)
                              ? display.height
                              : display.height - display.menu_bar_height;
    // Kept because the next line overwrites the place, and WM_MOVE is sent only if the top left
    // corner really changed.
    Rect old = window->rect;
    window->rect = {0, display.taskbar_height, display.width, bottom};
    std::vector<SentMessage> sends;
    if (old.left != window->rect.left || old.top != window->rect.top) {
        sends.push_back({request.dialog, WM_MOVE, 0,
                         pack_words(0, static_cast<std::uint32_t>(display.taskbar_height))});
    }
    sends.push_back({request.dialog, WM_SIZE, 0,
                     pack_words(static_cast<std::uint32_t>(display.width),
                                static_cast<std::uint32_t>(bottom - display.taskbar_height))});
    auto reply = std::make_shared<std::optional<Reply>>();
    // The new rectangle is already stored, so a dialog procedure that asks for its place during
    // these messages sees the final one. The reply waits until the whole list has been sent.
    send_in_order(device, std::move(sends), [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

Outcome<protocol::CreateMenuBarRequest> handle(Device& device, Client& client,
                                               const protocol::CreateMenuBarRequest& request) {
    using Reply = protocol::CreateMenuBarRequest::Reply;
    // A counter of menu bars that are to fail: each request takes one off and fails, and creation
    // works again once it reaches 0. The log entry marks the failure as a deliberate fault.
    if (device.failing_menu_bars > 0) {
        --device.failing_menu_bars;
        Json fields;
        fields["what"] = "menu-bar";
        fields["pid"] = client.pid;
        device.log.record("fault", std::move(fields));
        return Reply{0, ERROR_NOT_ENOUGH_MEMORY};
    }
    auto bar = create_menu_bar(device, client.pid, request);
    if (!bar) {
        return Reply{0, bar.failure().code};
    }
    return Reply{*bar, 0};
}

Outcome<protocol::ToolKeyRequest> handle(Device& device, Client&,
                                         const protocol::ToolKeyRequest& request) {
    using Reply = protocol::ToolKeyRequest::Reply;
    auto reply = std::make_shared<std::optional<Reply>>();
    // The completion brings a string that goes into the reply unchanged, so the requester is
    // answered only after the key has been dealt with.
    press_key(device, request.key, request.text,
              [reply](std::string error) { *reply = Reply{std::move(error)}; });
    return answer_when<Reply>([reply] { return *reply; });
}

} // namespace device::server
