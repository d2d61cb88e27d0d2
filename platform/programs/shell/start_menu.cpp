// The Start menu: a topmost window below the taskbar that takes the stylus while it is open; a
// tap outside it closes it.
#include "shell.h"

namespace {

HINSTANCE MenuInstance;
HWND StartMenuWindow;

LRESULT CALLBACK StartMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            RECT client;
            GetClientRect(window, &client);
            if (!PtInRect(&client, point)) {
                DestroyWindow(window);
            }
            return 0;
        }
        case WM_DESTROY:
            ReleaseCapture();
            StartMenuWindow = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

BOOL RegisterStartMenuClass(HINSTANCE instance) {
    MenuInstance = instance;
    WNDCLASSW menuClass = {};
    menuClass.lpfnWndProc = StartMenuProc;
    menuClass.hInstance = instance;
    menuClass.lpszClassName = TEXT("StartMenu");
    return RegisterClassW(&menuClass) != 0;
}

namespace {

// Below the taskbar at the left, two thirds of the screen's width and of the height under the
// taskbar.
RECT StartMenuPlace(HWND taskbar) {
    RECT bar;
    GetWindowRect(taskbar, &bar);
    int width = (bar.right - bar.left) * 2 / 3;
    int height = (GetSystemMetrics(SM_CYSCREEN) - bar.bottom) * 2 / 3;
    return {0, bar.bottom, width, bar.bottom + height};
}

} // namespace

void OpenStartMenu(HWND taskbar) {
    if (StartMenuWindow != nullptr) {
        return;
    }
    RECT place = StartMenuPlace(taskbar);
    StartMenuWindow =
        CreateWindowExW(WS_EX_TOPMOST, TEXT("StartMenu"), TEXT("Start"), WS_POPUP | WS_VISIBLE,
                        place.left, place.top, place.right - place.left, place.bottom - place.top,
                        nullptr, nullptr, MenuInstance, nullptr);
    if (StartMenuWindow != nullptr) {
        SetCapture(StartMenuWindow);
    }
}

void PlaceStartMenu(HWND taskbar) {
    if (StartMenuWindow == nullptr) {
        return;
    }
    RECT place = StartMenuPlace(taskbar);
    MoveWindow(StartMenuWindow, place.left, place.top, place.right - place.left,
               place.bottom - place.top, TRUE);
}
