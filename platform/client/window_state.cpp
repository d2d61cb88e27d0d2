// A window's state that the server keeps and announces with messages: enabled (WM_ENABLE), the
// focus (WM_KILLFOCUS, WM_SETFOCUS), the foreground window (WM_ACTIVATE) and its place
// (WM_MOVE, WM_SIZE); and the windows related to a window.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
using device::client::handle_value;
using device::client::window_of;
namespace protocol = device::protocol;

namespace {

// Asks the server for one window that stands in the given relation to another. The focus and the
// foreground window are not relative to a window, so their callers pass null.
HWND related(HWND window, protocol::WindowRelation relation) {
    return window_of(
        Connection::current()
            .transact(protocol::RelatedWindowRequest{handle_value(window), relation, 0})
            .window);
}

// A window that does not exist gives 0, which reads as having no style bits. That suits a test for
// a bit being set, but not one for a bit being clear.
DWORD style_of(HWND window) {
    auto reply = Connection::current().transact(protocol::WindowInfoRequest{handle_value(window)});
    return reply.exists ? reply.style : 0;
}

} // namespace

// The result is the earlier state, not success: TRUE means the window was disabled before the
// call. A failure shows only in the last error.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    auto reply = Connection::current().transact(
        protocol::EnableWindowRequest{handle_value(window), enable != FALSE});
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply.was_disabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    auto reply = Connection::current().transact(protocol::WindowInfoRequest{handle_value(window)});
    // Existence is tested here rather than through style_of, whose 0 for a missing window would
    // pass for an enabled one.
    return reply.exists && (reply.style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND window) {
    // Looks only at the window's own bit; no parent is asked about.
    return (style_of(window) & WS_VISIBLE) != 0 ? TRUE : FALSE;
}

// Null can mean that no window had the focus before or that the call failed. The last error is set
// only on failure, so a caller that must tell them apart clears it first.
HWND WINAPI SetFocus(HWND window) {
    auto reply = Connection::current().transact(protocol::SetFocusRequest{handle_value(window)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return nullptr;
    }
    return window_of(reply.previous);
}

HWND WINAPI GetFocus(void) {
    return related(nullptr, protocol::WindowRelation::Focus);
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    auto reply =
        Connection::current().transact(protocol::SetForegroundRequest{handle_value(window)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
    return related(nullptr, protocol::WindowRelation::Foreground);
}

// The device has one thread of windows per program: the program's active window is the
// foreground window when that is one of its own.
HWND WINAPI SetActiveWindow(HWND window) {
    HWND previous = GetActiveWindow();
    return SetForegroundWindow(window) ? previous : nullptr;
}

HWND WINAPI GetActiveWindow(void) {
    return related(nullptr, protocol::WindowRelation::Active);
}

HWND WINAPI GetParent(HWND window) {
    return related(window, protocol::WindowRelation::Parent);
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    // The last three values are those SetWindowPos works out from its flags: here the place and
    // the size both change and the stacking order does not. The repaint argument is not used.
    auto reply = Connection::current().transact(
        protocol::MoveWindowRequest{handle_value(window), x, y, width, height, true, true, false});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
    // The SWP_NO flags say what to leave alone, while the request says what to change, so each
    // test is inverted. SWP_NOSIZE with SWP_NOZORDER gives true, false, false: a move only. The
    // last value is true only for a null insertAfter, which is HWND_TOP.
    protocol::MoveWindowRequest request{handle_value(window),
                                        x,
                                        y,
                                        width,
                                        height,
                                        (flags & SWP_NOMOVE) == 0,
                                        (flags & SWP_NOSIZE) == 0,
                                        (flags & SWP_NOZORDER) == 0 && insertAfter == nullptr};
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}
