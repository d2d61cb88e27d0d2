// TaskbarHookProc: in front of the taskbar's own procedure. A stylus-down in the hot rectangle
// starts the tap or tap-and-hold program; the taskbar's WM_DESTROY gives the taskbar its
// procedure back. Every other message goes on unchanged.
#include "launcher.h"

#include <aygshell.h>
#include <limits.h>
#include <string.h>

#define HOLD_WARNING TEXT("You must specify path for tap-and-hold!")
#define TAP_WARNING TEXT("You must specify path for tap!")
#define WARNING_CAPTION TEXT("Warning!")

// Edge + extent without overflow: a sum beyond 32 bits stops at the end of the range.
static LONG RectangleEnd(INT Start, INT Extent) {
    long long End = (long long)Start + (long long)Extent;
    if (End > INT_MAX) {
        return INT_MAX;
    }
    if (End < INT_MIN) {
        return INT_MIN;
    }
    return (LONG)End;
}

static void StartAction(HWND Window, LPCWSTR Path, LPCWSTR Parameters, LPCWSTR Warning) {
    if (wcslen(Path) == 0) {
        MessageBoxW(Window, Warning, WARNING_CAPTION, MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    SHELLEXECUTEINFO Launch;
    memset(&Launch, 0, sizeof(Launch));
    Launch.cbSize = sizeof(Launch);
    Launch.hwnd = Window;
    Launch.lpFile = Path;
    Launch.lpParameters = wcslen(Parameters) != 0 ? Parameters : NULL;
    ShellExecuteEx(&Launch);
}

// TRUE when the stylus-down was taken as an action (or its warning) and must not reach the
// taskbar.
static BOOL HandleStylusDown(HWND Window, LPARAM lParam) {
    POINT Stylus;
    Stylus.x = (LONG)LOWORD(lParam);
    Stylus.y = (LONG)HIWORD(lParam);
    RECT HotRectangle;
    HotRectangle.left = SettingsRecord.AreaX;
    HotRectangle.top = SettingsRecord.AreaY;
    HotRectangle.right = RectangleEnd(SettingsRecord.AreaX, SettingsRecord.AreaWidth);
    HotRectangle.bottom = RectangleEnd(SettingsRecord.AreaY, SettingsRecord.AreaHeight);
    if (!PtInRect(&HotRectangle, Stylus)) {
        return FALSE;
    }
    BOOL IsHold = FALSE;
    if (SettingsRecord.HoldEnabled) {
        SHRGINFO Gesture;
        Gesture.cbSize = sizeof(Gesture);
        Gesture.hwndClient = Window;
        Gesture.ptDown = Stylus;
        Gesture.dwFlags = SHRG_RETURNCMD;
        IsHold = SHRecognizeGesture(&Gesture) == GN_CONTEXTMENU;
    }
    if (IsHold) {
        StartAction(Window, SettingsRecord.HoldPath, SettingsRecord.HoldParameters, HOLD_WARNING);
        return TRUE;
    }
    if (SettingsRecord.TapEnabled) {
        StartAction(Window, SettingsRecord.TapPath, SettingsRecord.TapParameters, TAP_WARNING);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK TaskbarHookProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case WM_LBUTTONDOWN:
            if (HandleStylusDown(Window, lParam)) {
                return 0;
            }
            break;
        case WM_DESTROY:
            SetWindowLongW(Window, GWL_WNDPROC, (LONG)OriginalTaskbarProc);
            PostQuitMessage(0);
            break;
    }
    return CallWindowProcW(PreviousTaskbarProc, Window, Message, wParam, lParam);
}
