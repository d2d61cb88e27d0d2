// A device program for tests: two visible windows side by side, "left" with a child "child" in
// its lower half and "right" in front of it, active. Every message of activation, focus and the
// stylus their procedures receive is recorded in order; "left" answers WM_MOUSEACTIVATE with the
// number its command line gives (0: its default procedure's answer). A stylus lift anywhere logs
// "probe-lifted" with whether "left" is then the active window, and ends the program.
#include "message_log.h"

#include <windows.h>

namespace {

HWND Left;
HWND Child;
HWND Right;
LRESULT LeftAnswer;

const char* NameOf(HWND Window) {
    return Window == Left ? "left" : Window == Child ? "child" : Window == Right ? "right" : "new";
}

LRESULT CALLBACK ProbeProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case WM_MOUSEACTIVATE:
            LogMessage(NameOf(Window), Message, wParam, lParam);
            if (Window == Left && LeftAnswer != 0) {
                return LeftAnswer;
            }
            break;
        case WM_NCACTIVATE:
        case WM_ACTIVATE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_LBUTTONDOWN:
            LogMessage(NameOf(Window), Message, wParam, lParam);
            break;
        case WM_LBUTTONUP:
            LogMessage(NameOf(Window), Message, wParam, lParam);
            device::programs::log_event("probe-lifted",
                                        {{"left_active", GetActiveWindow() == Left}});
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(Window, Message, wParam, lParam);
}

HWND MakeWindow(HINSTANCE Instance, DWORD Style, int X, int Y, HWND Parent) {
    return CreateWindowExW(0, TEXT("ActivationProbe"), TEXT("probe"), Style, X, Y, 120, 120, Parent,
                           nullptr, Instance, nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPWSTR CommandLine, int) {
    for (LPCWSTR Digit = CommandLine; *Digit >= u'0' && *Digit <= u'9'; ++Digit) {
        LeftAnswer = LeftAnswer * 10 + (*Digit - u'0');
    }
    WNDCLASSW WindowClass = {};
    WindowClass.lpfnWndProc = ProbeProc;
    WindowClass.hInstance = Instance;
    WindowClass.lpszClassName = TEXT("ActivationProbe");
    RegisterClassW(&WindowClass);
    Left = MakeWindow(Instance, WS_POPUP | WS_VISIBLE, 0, 40, nullptr);
    Child = MakeWindow(Instance, WS_CHILD | WS_VISIBLE, 0, 60, Left);
    Right = MakeWindow(Instance, WS_POPUP | WS_VISIBLE, 120, 40, nullptr);
    device::programs::log_event("probe-ready", {{"active_is_right", GetActiveWindow() == Right}});
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0)) {
        DispatchMessageW(&Message);
    }
    return 0;
}
