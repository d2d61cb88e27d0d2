// The Start menu: a topmost window below the taskbar that lists the programs of the Start menu's
// shortcuts, one row each, and takes the stylus while it is open. A tap on a row starts its
// program and closes the menu; a tap outside it closes it. The menu is as tall as its rows, up to
// the bottom of the screen; when they do not fit, its first and last rows are arrows that move
// the list by a page, so that every program can be reached on any screen. It closes when it
// loses the stylus capture to another program's window coming to the front.
#include "shell.h"

#include "program_shortcuts.h"

#include "../../client/device_log.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int first_row_id = 100;

HINSTANCE MenuInstance;
HWND StartMenuWindow;

// What the open menu shows: its programs, the first one in view, and its rows.
struct MenuRows {
    std::vector<ProgramShortcut> programs;
    int top = 0;         // the first program in view
    int slots = 0;       // the program rows in view
    bool arrows = false; // the list is longer than the menu: rows of arrows above and below
    int row_height = 0;
};
MenuRows Rows;

int MenuRowCount() {
    return Rows.slots + (Rows.arrows ? 2 : 0);
}

HWND RowWindow(int row) {
    return GetDlgItem(StartMenuWindow, first_row_id + row);
}

int ProgramCount() {
    return static_cast<int>(Rows.programs.size());
}

// The rows' texts for the programs from Rows.top on.
void ShowRows() {
    int first_slot = Rows.arrows ? 1 : 0;
    if (Rows.arrows) {
        SetWindowTextW(RowWindow(0), Rows.top > 0 ? u"\u25B2" : u"");
        SetWindowTextW(RowWindow(MenuRowCount() - 1),
                       Rows.top + Rows.slots < ProgramCount() ? u"\u25BC" : u"");
    }
    for (int slot = 0; slot < Rows.slots; ++slot) {
        int program = Rows.top + slot;
        SetWindowTextW(RowWindow(first_slot + slot),
                       program < ProgramCount() ? Rows.programs[program].name.c_str() : u"");
    }
    device::programs::log_event("start-menu-shown",
                                {{"top", Rows.top},
                                 {"shown", std::min(Rows.slots, ProgramCount() - Rows.top)},
                                 {"programs", ProgramCount()}});
}

void ScrollBy(int programs) {
    int last_top = std::max(0, ProgramCount() - Rows.slots);
    Rows.top = std::clamp(Rows.top + programs, 0, last_top);
    ShowRows();
}

void TapRow(int row) {
    if (Rows.arrows && row == 0) {
        ScrollBy(-Rows.slots);
        return;
    }
    if (Rows.arrows && row == MenuRowCount() - 1) {
        ScrollBy(Rows.slots);
        return;
    }
    int program = Rows.top + row - (Rows.arrows ? 1 : 0);
    if (program < 0 || program >= ProgramCount()) {
        return;
    }
    ProgramShortcut chosen = Rows.programs[program];
    DestroyWindow(StartMenuWindow);
    start_shortcut(chosen);
}

LRESULT CALLBACK StartMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            RECT client;
            GetClientRect(window, &client);
            if (!PtInRect(&client, point)) {
                DestroyWindow(window);
            } else {
                TapRow(point.y / Rows.row_height);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another program's window came to the front: the menu closes, as a popup does.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ReleaseCapture();
            StartMenuWindow = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The rows, each as wide as the menu less a margin on either side.
void CreateRows(int width) {
    int margin = Rows.row_height / 4;
    for (int row = 0; row < MenuRowCount(); ++row) {
        bool arrow = Rows.arrows && (row == 0 || row == MenuRowCount() - 1);
        CreateWindowExW(0, TEXT("Static"), TEXT(""),
                        WS_CHILD | WS_VISIBLE | (arrow ? SS_CENTER : SS_LEFT), margin,
                        row * Rows.row_height, width - 2 * margin, Rows.row_height, StartMenuWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_row_id + row)),
                        MenuInstance, nullptr);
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

void OpenStartMenu(HWND taskbar) {
    if (StartMenuWindow != nullptr) {
        return;
    }
    RECT bar;
    GetWindowRect(taskbar, &bar);
    Rows = MenuRows{};
    Rows.programs = shortcuts_in({start_menu_folder, programs_folder});
    Rows.row_height = std::max(1, static_cast<int>(bar.bottom - bar.top));
    int room = std::max(1, (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(bar.bottom)) /
                               Rows.row_height);
    Rows.arrows = ProgramCount() > room && room >= 3;
    Rows.slots = Rows.arrows ? room - 2 : std::clamp(ProgramCount(), 1, room);
    int width = (bar.right - bar.left) * 2 / 3;
    StartMenuWindow =
        CreateWindowExW(WS_EX_TOPMOST, TEXT("StartMenu"), TEXT(""),
                        WS_POPUP | WS_VISIBLE | WS_BORDER, 0, bar.bottom, width,
                        MenuRowCount() * Rows.row_height, nullptr, nullptr, MenuInstance, nullptr);
    if (StartMenuWindow != nullptr) {
        CreateRows(width);
        ShowRows();
        SetCapture(StartMenuWindow);
    }
}

void PlaceStartMenu(HWND taskbar) {
    if (StartMenuWindow == nullptr) {
        return;
    }
    // Its rows follow the screen: the menu is laid out again for the turned one, from its top.
    DestroyWindow(StartMenuWindow);
    OpenStartMenu(taskbar);
}
