// SetTimer and KillTimer: the timers live in the server, which tells each one with WM_TIMER.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
using device::client::handle_value;
namespace protocol = device::protocol;

namespace {

// Sets the last error on failure but still returns the reply, from which each caller takes the
// field it needs.
protocol::TimerRequest::Reply ask(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure,
                                  bool kill) {
    // The procedure's address travels as a number; DispatchMessageW calls the one it finds in a
    // WM_TIMER's lParam.
    protocol::TimerRequest request{
        handle_value(window), id, elapse,
        static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(procedure)), kill};
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply;
}

} // namespace

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    return static_cast<UINT_PTR>(ask(window, id, elapse, timerProc, false).id);
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    // With the kill flag set, the window and id name the timer; the zero and null only fill the
    // request.
    return ask(window, id, 0, nullptr, true).error == 0 ? TRUE : FALSE;
}
