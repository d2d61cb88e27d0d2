// Requests on modal dialogs: DialogBoxW's start and loop, EndDialog, SHInitDialog.
#include "handlers.h"

#include "../../include/shell_constants.h"
#include "../core/control_windows.h"
#include "../window_manager/controls/taskbar_buttons.h"
#include "../window_manager/dialogs.h"
#include "../core/message_words.h"
#include "../window_manager/modal_loop.h"
#include "../window_manager/services/window_state_changes.h"

namespace device::server {

// Checks a dialog request, builds the dialog's windows and hands them to the modal loop, whose
// outcome becomes the answer. Ending a dialog and setting up its screen layout are separate
// requests that name it by its window handle and fail with ERROR_INVALID_WINDOW_HANDLE when it
// does not fit. The layout request changes the window first, then sends the messages about it, and
// answers after the last one.
Outcome<protocol::DialogBoxRequest> handle(Device& device, Client& client,
                                           const protocol::DialogBoxRequest& request) {
    using Reply = protocol::DialogBoxRequest::Reply;
    if (request.procedure == 0 || protocol::is_procedure_token(request.procedure)) {
        return Reply{-1, ERROR_INVALID_PARAMETER};
    }
    // The dialog counts as one window and each control as another: with 9,990 held, 9 controls
    // just fit and 10 are refused, before anything has been created.
    if (device.windows.count_of(client.pid) + 1 + request.dialog.controls.size() >
        maximum_windows_per_process) {
        return Reply{-1, ERROR_NO_MORE_USER_HANDLES};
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

Outcome<protocol::InitDialogRequest> handle(Device& device, Client&,
                                            const protocol::InitDialogRequest& request) {
    using Reply = protocol::InitDialogRequest::Reply;
    // Uses find rather than inspect because the rectangle may be written below, which has to count
    // as a change.
    Window* window = device.windows.find(request.dialog);
    auto* state = window != nullptr ? state_of<DialogState>(*window) : nullptr;
    if (state == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    // Independent of the sizing flags: the button is shown even when the request returns just
    // below.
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
    state->screen_sizing =
        request.flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR);
    // A copy, since the rectangle is overwritten next and WM_MOVE depends on the difference.
    Rect old = window->rect;
    window->rect = full_screen_dialog_place(device.settings().display, state->screen_sizing);
    const Rect& place = window->rect;
    std::vector<SentMessage> sends;
    if (old.left != place.left || old.top != place.top) {
        sends.push_back({request.dialog, WM_MOVE, 0,
                         pack_words(static_cast<std::uint32_t>(place.left),
                                    static_cast<std::uint32_t>(place.top))});
    }
    // Carries width and height, not corners: a place from (0, 26) to (240, 320) packs 240 and 294.
    sends.push_back({request.dialog, WM_SIZE, 0,
                     pack_words(static_cast<std::uint32_t>(place.right - place.left),
                                static_cast<std::uint32_t>(place.bottom - place.top))});
    // Shared with the callback because the sends may finish after this handler has returned; while
    // it is empty, the request stays pending.
    auto reply = std::make_shared<std::optional<Reply>>();
    send_in_order(device, std::move(sends), [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

} // namespace device::server
