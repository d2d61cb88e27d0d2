// CreateDialogIndirectParamW: a dialog started as a modal one is, without a loop of its own and
// with its owner left enabled; the program's own message loop runs it, and DestroyWindow ends it.
#include "handlers.h"

#include "../core/control_windows.h"
#include "../window_manager/dialogs.h"

#include <memory>

namespace device::server {

Outcome<protocol::ModelessDialogRequest> handle(Device& device, Client& client,
                                                const protocol::ModelessDialogRequest& request) {
    using Reply = protocol::ModelessDialogRequest::Reply;
    if (request.procedure == 0 || protocol::is_procedure_token(request.procedure)) {
        return Reply{0, ERROR_INVALID_PARAMETER};
    }
    if (device.windows.count_of(client.pid) + 1 + request.dialog.controls.size() >
        maximum_windows_per_process) {
        return Reply{0, ERROR_NO_MORE_USER_HANDLES};
    }
    protocol::DialogBoxRequest as_dialog{request.owner, request.procedure, request.init_param,
                                         request.dialog};
    auto dialog = create_dialog(device, client.pid, as_dialog);
    if (!dialog) {
        return Reply{0, dialog.failure().code};
    }
    if (auto* state = state_of<DialogState>(device, *dialog)) {
        state->disabled_owner = false;
    }
    // Shown as soon as it has started, as CreateDialogParamW does on desktop Win32: no loop of
    // its own waits for the queue to empty.
    auto started = std::make_shared<bool>(false);
    WindowHandle handle = *dialog;
    start_dialog(device, handle, request.init_param, [&device, handle, started] {
        auto shown = [started] { *started = true; };
        if (device.windows.inspect(handle) != nullptr) {
            show_dialog(device, handle, shown);
        } else {
            shown();
        }
    });
    return answer_when<Reply>([&device, started, handle]() -> std::optional<Reply> {
        if (!*started) {
            return std::nullopt;
        }
        // A dialog that ended or went inside WM_INITDIALOG was never shown: there is none.
        return Reply{device.windows.inspect(handle) != nullptr ? handle : 0, 0};
    });
}

} // namespace device::server
