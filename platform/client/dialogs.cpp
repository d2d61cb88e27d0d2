// Modal and modeless dialogs from binary templates, in memory or a module's resources, and finding
// and messaging their controls. The template is read here, where its bytes are; the server creates
// the windows and runs the modal loop, a wait in which this thread goes on running the messages
// sent to it.
#include "connection.h"
#include "modules.h"
#include "procedure_calls.h"

#include "../common/dialog_template.h"

#include <windows.h>

#include <optional>

using device::client::Connection;
using device::client::handle_value;
using device::client::window_of;
namespace protocol = device::protocol;

namespace {

// A template built in memory has no known end: it is read only as far as it says it goes.
constexpr std::size_t maximum_template_size = 1u << 16;

std::span<const std::byte> template_bytes(HINSTANCE instance, LPCDLGTEMPLATE dialog_template) {
    const auto* begin = reinterpret_cast<const std::byte*>(dialog_template);
    auto* module = device::client::module_of(instance);
    if (module != nullptr && begin >= module->resources_begin && begin < module->resources_end) {
        return {begin, module->resources_end};
    }
    return {begin, maximum_template_size};
}

// The dialog request for a template and its procedure, sent; nothing, with the last error set,
// when the template cannot be read.
template <typename Request>
std::optional<typename Request::Reply> ask_for_dialog(HINSTANCE instance,
                                                      LPCDLGTEMPLATE dialogTemplate, HWND owner,
                                                      DLGPROC dialogProc, LPARAM initParam) {
    if (dialogTemplate == nullptr || dialogProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto parsed = device::parse_dialog_template(template_bytes(instance, dialogTemplate));
    if (!parsed) {
        SetLastError(ERROR_BAD_FORMAT);
        return std::nullopt;
    }
    Request request;
    request.owner = handle_value(owner);
    request.procedure = reinterpret_cast<std::uintptr_t>(dialogProc);
    request.init_param = initParam;
    request.dialog = std::move(*parsed);
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply;
}

// The module's RT_DIALOG resource of that name; a name no dialog has is
// ERROR_RESOURCE_NAME_NOT_FOUND, as FindResourceW leaves it, and gives nothing.
LPCDLGTEMPLATE dialog_resource(HINSTANCE instance, LPCWSTR templateName) {
    HRSRC resource = FindResourceW(instance, templateName, RT_DIALOG);
    if (resource == nullptr) {
        return nullptr;
    }
    return static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(instance, resource)));
}

} // namespace

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    auto reply = ask_for_dialog<protocol::DialogBoxRequest>(instance, dialogTemplate, owner,
                                                            dialogProc, initParam);
    return reply ? static_cast<INT_PTR>(reply->result) : -1;
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    LPCDLGTEMPLATE dialogTemplate = dialog_resource(instance, templateName);
    if (dialogTemplate == nullptr) {
        return -1;
    }
    return DialogBoxIndirectParamW(instance, dialogTemplate, owner, dialogProc, initParam);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    auto reply = ask_for_dialog<protocol::ModelessDialogRequest>(instance, dialogTemplate, owner,
                                                                 dialogProc, initParam);
    return reply ? window_of(reply->dialog) : nullptr;
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam) {
    LPCDLGTEMPLATE dialogTemplate = dialog_resource(instance, templateName);
    if (dialogTemplate == nullptr) {
        return nullptr;
    }
    return CreateDialogIndirectParamW(instance, dialogTemplate, owner, dialogProc, initParam);
}

// A message for the dialog or a window inside it is the dialog's: it is dispatched here and the
// answer is TRUE. The keys a dialog handles itself (the Enter and Escape keys, the navigation)
// come to it from the device's own key handling, before any queue.
BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG message) {
    if (dialog == nullptr || message == nullptr || message->hwnd == nullptr) {
        return FALSE;
    }
    HWND window = message->hwnd;
    while (window != nullptr && window != dialog) {
        window = GetParent(window);
    }
    if (window == nullptr) {
        return FALSE;
    }
    DispatchMessageW(message);
    return TRUE;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    auto reply =
        Connection::current().transact(protocol::EndDialogRequest{handle_value(dialog), result});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    protocol::RelatedWindowRequest request{
        handle_value(dialog), protocol::WindowRelation::DialogItem, static_cast<std::uint32_t>(id)};
    return window_of(Connection::current().transact(request).window);
}

int WINAPI GetDlgCtrlID(HWND control) {
    return static_cast<int>(GetWindowLongW(control, GWL_ID));
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    // A run of additions to one list finds it once (list_box_batch.h).
    Connection& connection = Connection::current();
    if (message == LB_ADDSTRING) {
        if (auto list = connection.batched_dialog_item(handle_value(dialog), id)) {
            return SendMessageW(window_of(*list), message, wParam, lParam);
        }
    }
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return 0;
    }
    LRESULT result = SendMessageW(control, message, wParam, lParam);
    if (message == LB_ADDSTRING) {
        connection.note_batched_dialog_item(handle_value(dialog), id, handle_value(control));
    }
    return result;
}
