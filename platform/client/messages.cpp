// Sending, posting and receiving messages.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
using device::client::handle_value;
using device::client::window_of;
namespace protocol = device::protocol;

namespace {

void fill_message(LPMSG target, const protocol::MessageRecord& record) {
    target->hwnd = window_of(record.window);
    target->message = record.message;
    target->wParam = record.wparam;
    target->lParam = record.lparam;
    target->time = record.time;
    target->pt.x = record.x;
    target->pt.y = record.y;
}

} // namespace

// The window may belong to this process, another one or the server, so the server is asked first
// and its outcome decides where the procedure runs.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A string for a list box is first offered to the connection's own call. If that gives no
    // index, the message takes the ordinary way below, as it does when the string is null.
    if (message == LB_ADDSTRING && lParam != 0) {
        auto index = Connection::current().add_list_box_item(
            handle_value(window), reinterpret_cast<const char16_t*>(lParam));
        if (index) {
            return static_cast<LRESULT>(*index);
        }
    }
    // A pointer in lParam means nothing in another process, so what it points at is read here and
    // travels with the request.
    protocol::SendMessageRequest request{handle_value(window), message, wParam, lParam,
                                         device::client::data_of_message(message, wParam, lParam)};
    auto outcome = Connection::current().transact(request);
    // When the outcome says that the procedure lives here, it is called with the caller's original
    // parameters, pointers included.
    return device::client::finish_procedure_request(outcome, window, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    auto value = reinterpret_cast<std::uintptr_t>(procedure);
    if (value == 0) {
        return 0;
    }
    // A token stands for a procedure that this process cannot call by address. Any other value is
    // taken as an address here and called directly, with no trip to the server.
    if (!protocol::is_procedure_token(value)) {
        return procedure(window, message, wParam, lParam); // one of this process's own
    }
    protocol::CallProcedureRequest request{
        value,   handle_value(window),
        message, wParam,
        lParam,  device::client::data_of_message(message, wParam, lParam)};
    auto outcome = Connection::current().transact(request);
    return device::client::finish_procedure_request(outcome, window, message, wParam, lParam);
}

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    protocol::DefaultProcedureRequest request{
        handle_value(window), message, wParam, lParam,
        device::client::data_of_message(message, wParam, lParam)};
    auto reply = Connection::current().transact(request);
    // The reply already holds the result, so no procedure is left to run here. What the server
    // wrote is put back into the caller's memory before returning.
    device::client::deliver_message_data(message, wParam, lParam, reply.data);
    return reply.result;
}

// Unlike SendMessageW, this gathers no data: wParam and lParam travel as bare numbers, and the
// reply tells only whether the post was accepted.
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto reply = Connection::current().transact(
        protocol::PostMessageRequest{handle_value(window), message, wParam, lParam});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // BOOL is an int, so -1 counts as true in a loop that tests only for nonzero; such a loop
        // does not end on this error.
        return -1;
    }
    auto reply = Connection::current().transact(
        protocol::GetMessageRequest{handle_value(window), filterMin, filterMax, true, true});
    fill_message(message, reply.message);
    // WM_QUIT is copied out like any other message before FALSE is returned, so the caller can
    // still read the exit code in wParam.
    return reply.message.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (message == nullptr) {
        return FALSE;
    }
    // The last two flags ask for removal and for waiting. GetMessageW sets both; here PM_REMOVE
    // decides the first, and without waiting the reply may hold no message, which leaves the
    // caller's structure untouched.
    auto reply = Connection::current().transact(protocol::GetMessageRequest{
        handle_value(window), filterMin, filterMax, (remove & PM_REMOVE) != 0, false});
    if (!reply.has_message) {
        return FALSE;
    }
    fill_message(message, reply.message);
    return TRUE;
}

// Key messages become character messages in the server, where the keys are: nothing is left
// to translate here.
BOOL WINAPI TranslateMessage(const MSG*) {
    return FALSE;
}

// A WM_TIMER with a timer procedure goes to the procedure, with the time it was told, as on
// desktop Win32; the window's procedure does not hear of it.
LRESULT WINAPI DispatchMessageW(const MSG* message) {
    // This test comes before the one for a null window, so a timer that has a procedure but no
    // window still reaches it.
    if (message != nullptr && message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam,
                                                     message->time);
        return 0;
    }
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    Connection::current().transact(protocol::PostQuitRequest{exitCode});
}
