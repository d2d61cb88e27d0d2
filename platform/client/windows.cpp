// Window classes, windows, their procedures and their text and places. All of it lives in the
// device server; these calls ask it.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

#include <algorithm>

using device::client::Connection;
using device::client::handle_value;
using device::client::window_of;
namespace protocol = device::protocol;

// Registers a class with the server and returns its atom. The name and the procedure are both
// required and are checked before anything is sent.
WORD WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    protocol::RegisterClassRequest request;
    request.class_name = windowClass->lpszClassName;
    // Sent as a plain number. It is an address in this process, so it can be called only here.
    request.procedure = reinterpret_cast<std::uintptr_t>(windowClass->lpfnWndProc);
    request.style = windowClass->style;
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply.atom;
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE,
                            LPVOID) {
    // Classes are found by name only, so the atom RegisterClassW returned is refused here. The
    // test must precede the copy of className below, which would otherwise read an atom as an
    // address.
    if (className == nullptr || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    protocol::CreateWindowRequest request;
    request.ex_style = exStyle;
    request.class_name = className;
    // A window created without a name gets empty text, since a string cannot be built from a null
    // pointer.
    request.text = windowName != nullptr ? windowName : u"";
    request.style = style;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.parent = handle_value(parent);
    // For a child window Win32 passes the control's number in the menu argument, so the handle's
    // value is sent as the id.
    request.id = handle_value(menu);
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return window_of(reply.window);
}

BOOL WINAPI DestroyWindow(HWND window) {
    auto reply =
        Connection::current().transact(protocol::DestroyWindowRequest{handle_value(window)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

// The result tells whether the window was visible before, so FALSE is normal when a hidden window
// is first shown. Failure is seen only through the last error.
BOOL WINAPI ShowWindow(HWND window, int command) {
    auto reply =
        Connection::current().transact(protocol::ShowWindowRequest{handle_value(window), command});
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply.was_visible ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND window) {
    return Connection::current().transact(protocol::WindowInfoRequest{handle_value(window)}).exists
               ? TRUE
               : FALSE;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    protocol::FindWindowRequest request;
    // A null argument leaves its field unset; in Win32 it means that any class, or any text, will
    // match. An empty string is still sent as a value.
    if (className != nullptr) {
        request.class_name = std::u16string(className);
    }
    if (windowName != nullptr) {
        request.text = std::u16string(windowName);
    }
    return window_of(Connection::current().transact(request).window);
}

// Zero can be a stored value as well as a failure. The last error is written only on failure and
// is not cleared on success, so a caller that needs the difference sets it to 0 beforehand.
LONG WINAPI GetWindowLongW(HWND window, int index) {
    auto reply =
        Connection::current().transact(protocol::GetWindowLongRequest{handle_value(window), index});
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return static_cast<LONG>(reply.value);
}

// Returns the value that was replaced, with the same doubt about zero as GetWindowLongW.
LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
    auto reply = Connection::current().transact(
        protocol::SetWindowLongRequest{handle_value(window), index, value});
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return static_cast<LONG>(reply.previous);
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
    // The text travels as a message rather than as a request of its own, so the window's procedure
    // can act on it or refuse it. Null is sent as empty text.
    return SendMessageW(window, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text != nullptr ? text : u"")) != 0
               ? TRUE
               : FALSE;
}

int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) {
        return 0;
    }
    // Emptied first, so the caller gets a valid empty string if the window's procedure writes
    // nothing.
    text[0] = 0;
    auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                               reinterpret_cast<LPARAM>(text));
    // The window's procedure may fill the buffer to its last place, so the end is forced here
    // after it has run.
    text[maxCount - 1] = 0;
    // The procedure's answer is not taken at its word. With a maxCount of 8 the result stays
    // within 0 to 7: an answer of 20 becomes 7 and a negative one becomes 0.
    return static_cast<int>(std::clamp<LRESULT>(copied, 0, maxCount - 1));
}

int WINAPI GetWindowTextLengthW(HWND window) {
    // A negative answer from the window's procedure becomes 0, so callers can size a buffer from
    // the result.
    return static_cast<int>(std::max<LRESULT>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0));
}

// Returns TRUE so that the two callers can end with it. They check target for null before calling.
static BOOL copy_rect(const protocol::Rect& source, LPRECT target) {
    target->left = source.left;
    target->top = source.top;
    target->right = source.right;
    target->bottom = source.bottom;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    auto reply = Connection::current().transact(protocol::WindowInfoRequest{handle_value(window)});
    // A null rectangle is reported with the same error as a missing window.
    if (!reply.exists || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return copy_rect(reply.client_rect, rect);
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    auto reply = Connection::current().transact(protocol::WindowInfoRequest{handle_value(window)});
    if (!reply.exists || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Differs from GetClientRect only in the rectangle it picks; one reply carries both.
    return copy_rect(reply.window_rect, rect);
}

BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) {
        return FALSE;
    }
    // The left and top edges belong to the rectangle, the right and bottom edges do not. For 0, 0,
    // 10, 10 the point 9, 9 is inside and 10, 5 is outside, so rectangles that touch share no
    // point and an empty one contains none.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

// Returns the window that held the capture before, or what window_of makes of the server's answer
// when there was none.
HWND WINAPI SetCapture(HWND window) {
    return window_of(
        Connection::current().transact(protocol::SetCaptureRequest{handle_value(window)}).previous);
}

BOOL WINAPI ReleaseCapture(void) {
    // Releasing is setting the capture to window 0, meaning no window. The reply is not looked at,
    // so the answer is TRUE even if nothing was captured.
    Connection::current().transact(protocol::SetCaptureRequest{0});
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    // Asked afresh on each call, so the sizes are the server's current ones. An index not listed
    // below also makes the round trip and then gives 0, with no error set.
    auto screen = Connection::current().transact(protocol::ScreenInfoRequest{});
    switch (index) {
        case SM_CXSCREEN:
            return screen.width;
        case SM_CYSCREEN:
            return screen.height;
        case SM_CYCAPTION: // the taskbar, which carries the foreground window's caption
            return screen.taskbar_height;
        case SM_CYMENU:
            return screen.menu_bar_height;
        default:
            return 0;
    }
}
