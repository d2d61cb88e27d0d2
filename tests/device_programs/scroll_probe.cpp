// A device program for tests of a window's own vertical scroll bar and of ScrollWindowEx. It
// opens a window "Scroll Probe" of its own class with WS_VSCROLL, the size of a full-screen
// dialog, with two children of its own class that log their WM_MOVE and WM_LBUTTONDOWN (the
// second reaches under the bar), and logs:
//   probe-bar     a reading of a bar after each step of a fixed list (step, got: what
//                 GetScrollInfo answered, min, max, page, pos, track, and has_style: WS_VSCROLL)
//   probe-scroll  what ScrollWindowEx answered (region, the update rectangle)
//   probe-message the children's WM_MOVE, and each WM_VSCROLL with what the bar held when it
//                 came (pos, track), after which the window moves its bar as a program does
// Then it sets its bar to 0 .. 66, page 30, and waits for the stylus and keys until closed.
#include "message_log.h"
#include "client/device_log.h"

#include <windows.h>

namespace {

#define PROBE_CLASS TEXT("ScrollProbe")
#define CHILD_CLASS TEXT("ScrollProbeChild")
// How far a line moves the probe's bar.
#define PROBE_LINE 10

HWND ProbeWindow;

SCROLLINFO ReadBar(HWND Window, BOOL* Got) {
    SCROLLINFO Info = {sizeof(SCROLLINFO), SIF_ALL, -1, -1, 0, -1, -1};
    *Got = GetScrollInfo(Window, SB_VERT, &Info);
    return Info;
}

void RecordBar(const char* Step, HWND Window) {
    BOOL Got = FALSE;
    SCROLLINFO Info = ReadBar(Window, &Got);
    LONG Style = GetWindowLongW(Window, GWL_STYLE);
    device::programs::log_event("probe-bar", {{"step", Step},
                                              {"got", Got != FALSE},
                                              {"min", Info.nMin},
                                              {"max", Info.nMax},
                                              {"page", Info.nPage},
                                              {"pos", Info.nPos},
                                              {"track", Info.nTrackPos},
                                              {"has_style", (Style & WS_VSCROLL) != 0}});
}

void SetBar(HWND Window, UINT Mask, int Min, int Max, UINT Page, int Pos, int TrackPos) {
    SCROLLINFO Info = {sizeof(SCROLLINFO), Mask, Min, Max, Page, Pos, TrackPos};
    SetScrollInfo(Window, SB_VERT, &Info, TRUE);
}

// Answers WM_VSCROLL as a scrolling program does: asks the bar for the position the code wants.
void FollowScroll(HWND Window, WPARAM wParam) {
    BOOL Got = FALSE;
    SCROLLINFO Info = ReadBar(Window, &Got);
    device::programs::log_event("probe-vscroll", {{"code", LOWORD(wParam)},
                                                  {"thumb", HIWORD(wParam)},
                                                  {"pos", Info.nPos},
                                                  {"track", Info.nTrackPos}});
    int Requested = Info.nPos;
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            Requested -= PROBE_LINE;
            break;
        case SB_LINEDOWN:
            Requested += PROBE_LINE;
            break;
        case SB_PAGEUP:
            Requested -= static_cast<int>(Info.nPage);
            break;
        case SB_PAGEDOWN:
            Requested += static_cast<int>(Info.nPage);
            break;
        case SB_THUMBTRACK:
            Requested = Info.nTrackPos;
            break;
        case SB_TOP:
            Requested = Info.nMin;
            break;
        case SB_BOTTOM:
            Requested = Info.nMax;
            break;
    }
    SetBar(Window, SIF_POS, 0, 0, 0, Requested, 0);
}

LRESULT CALLBACK ChildProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    if (Message == WM_MOVE || Message == WM_LBUTTONDOWN) {
        LogMessage(GetDlgCtrlID(Window) == 1 ? "first" : "second", Message, wParam, lParam);
    }
    return DefWindowProcW(Window, Message, wParam, lParam);
}

LRESULT CALLBACK ProbeProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case WM_VSCROLL:
            FollowScroll(Window, wParam);
            return 0;
        case WM_DESTROY:
            if (Window == ProbeWindow) {
                PostQuitMessage(0);
            }
            return 0;
    }
    return DefWindowProcW(Window, Message, wParam, lParam);
}

void RunSteps(HINSTANCE Instance) {
    RecordBar("created", ProbeWindow);
    HWND Plain = CreateWindowExW(0, PROBE_CLASS, TEXT("Plain"), WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                 Instance, NULL);
    RecordBar("plain", Plain);
    SetBar(Plain, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0);
    RecordBar("plain-given-range", Plain);
    SetBar(Plain, SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0);
    RecordBar("plain-range-fits", Plain);
    DestroyWindow(Plain);

    SetBar(ProbeWindow, SIF_ALL, 0, 100, 10, 40, 77);
    RecordBar("track-not-set", ProbeWindow);
    SetBar(ProbeWindow, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0);
    RecordBar("fits-disabled", ProbeWindow);
    SetBar(ProbeWindow, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0);
    RecordBar("fits", ProbeWindow);
    SetBar(ProbeWindow, SIF_RANGE, 0, 10, 0, 0, 0);
    RecordBar("range-beyond-page", ProbeWindow);

    RECT Update = {-1, -1, -1, -1};
    int Region = ScrollWindowEx(ProbeWindow, 0, -30, NULL, NULL, NULL, &Update,
                                SW_SCROLLCHILDREN | SW_INVALIDATE);
    int Unmoved = ScrollWindowEx(ProbeWindow, 0, 0, NULL, NULL, NULL, NULL,
                                 SW_SCROLLCHILDREN | SW_INVALIDATE);
    int Failed = ScrollWindowEx(NULL, 0, 5, NULL, NULL, NULL, NULL, SW_SCROLLCHILDREN);
    device::programs::log_event("probe-scroll",
                                {{"region", Region},
                                 {"update", {Update.left, Update.top, Update.right, Update.bottom}},
                                 {"unmoved", Unmoved},
                                 {"failed", Failed},
                                 {"failed_error", GetLastError()}});
    SetBar(ProbeWindow, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 66, 30, 0, 0);
    RecordBar("ready", ProbeWindow);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW Probe = {};
    Probe.lpfnWndProc = ProbeProc;
    Probe.hInstance = Instance;
    Probe.lpszClassName = PROBE_CLASS;
    WNDCLASSW Child = {};
    Child.lpfnWndProc = ChildProc;
    Child.hInstance = Instance;
    Child.lpszClassName = CHILD_CLASS;
    if (!RegisterClassW(&Probe) || !RegisterClassW(&Child)) {
        return 1;
    }
    int Top = GetSystemMetrics(SM_CYCAPTION);
    int Width = GetSystemMetrics(SM_CXSCREEN);
    int Height = GetSystemMetrics(SM_CYSCREEN) - Top - GetSystemMetrics(SM_CYMENU);
    ProbeWindow =
        CreateWindowExW(0, PROBE_CLASS, TEXT("Scroll Probe"), WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0,
                        Top, Width, Height, NULL, NULL, Instance, NULL);
    CreateWindowExW(0, CHILD_CLASS, TEXT(""), WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, ProbeWindow,
                    reinterpret_cast<HMENU>(1), Instance, NULL);
    CreateWindowExW(0, CHILD_CLASS, TEXT(""), WS_CHILD | WS_VISIBLE, 10, 100, Width - 10, 20,
                    ProbeWindow, reinterpret_cast<HMENU>(2), Instance, NULL);
    RunSteps(Instance);
    MSG Message;
    while (GetMessageW(&Message, NULL, 0, 0)) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 0;
}
