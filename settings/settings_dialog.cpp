// The settings dialog: the hot rectangle and the two action groups, loaded from the settings
// file when the dialog opens, each group's fields enabled by its check box.
#include "settings.h"

#include "resource.h"
#include "settings_file.h"

#include <string.h>

// The pixels added to the template's client height for the scrolling range.
#define CONTENT_HEIGHT_MARGIN 6
// The Back key's flags on the menu bar: no default action, but a notification to the dialog.
#define BACK_KEY_FLAGS (SHMBOF_NODEFAULT | SHMBOF_NOTIFY)

const int LineControl[SETTINGS_LINE_COUNT + 1] = {
    0,
    IDC_HOLD_ENABLED,
    IDC_TAP_ENABLED,
    IDC_AREA_X,
    IDC_AREA_Y,
    IDC_AREA_WIDTH,
    IDC_AREA_HEIGHT,
    IDC_HOLD_PATH,
    IDC_HOLD_PARAMETERS,
    IDC_TAP_PATH,
    IDC_TAP_PARAMETERS,
};

// The typing limits of the rectangle's fields, which bind only what the user types.
static const struct {
    int Control;
    int Limit;
} TypingLimits[] = {
    {IDC_AREA_X, 3},
    {IDC_AREA_Y, 2},
    {IDC_AREA_WIDTH, 3},
    {IDC_AREA_HEIGHT, 2},
};

// Flags check their box by the line's first character; every other line is shown whole as its
// field's text, numbers included, whatever characters they hold.
static void ApplySettingsLine(int LineNumber, LPWSTR Line) {
    int Control = LineControl[LineNumber];
    if (LineNumber == LINE_HOLD_ENABLED || LineNumber == LINE_TAP_ENABLED) {
        SendDlgItemMessageW(SettingsWindow, Control, BM_SETCHECK,
                            IsFlagLineOn(Line) ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    SetWindowTextW(GetDlgItem(SettingsWindow, Control), TrimLineEnd(Line));
}

// Without a file every control keeps its template state: unchecked and empty.
static void LoadSettingsIntoDialog(void) {
    WCHAR Line[SETTINGS_LINE_SIZE];
    ReadSettingsFile(SettingsPath, Line, SETTINGS_LINE_SIZE, ApplySettingsLine);
}

// A group's path, parameters and browse button follow its check box; the check box itself and
// the labels stay usable, and a disabled field keeps its text.
static void EnableActionGroup(int Group) {
    HWND CheckBox = GetDlgItem(SettingsWindow, IDC_HOLD_ENABLED + Group);
    BOOL Enabled = SendMessageW(CheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    EnableWindow(GetDlgItem(SettingsWindow, IDC_HOLD_PATH + Group), Enabled);
    EnableWindow(GetDlgItem(SettingsWindow, IDC_HOLD_PARAMETERS + Group), Enabled);
    EnableWindow(GetDlgItem(SettingsWindow, IDC_HOLD_BROWSE + Group), Enabled);
}

static BOOL InitSettingsDialog(void) {
    // Taken before the menu bar and the full-screen sizing change the client area, so that it is
    // the template's height.
    RECT Client;
    GetClientRect(SettingsWindow, &Client);
    ContentHeight = Client.bottom - Client.top + CONTENT_HEIGHT_MARGIN;

    SHMENUBARINFO MenuBar;
    memset(&MenuBar, 0, sizeof(MenuBar));
    MenuBar.cbSize = sizeof(MenuBar);
    MenuBar.hwndParent = SettingsWindow;
    MenuBar.dwFlags = 0;
    MenuBar.nToolBarId = IDM_SETTINGS;
    MenuBar.hInstRes = ProgramInstance;
    if (!SHCreateMenuBar(&MenuBar)) {
        return FALSE;
    }

    SHINITDLGINFO FullScreen;
    FullScreen.dwMask = SHIDIM_FLAGS;
    FullScreen.hDlg = SettingsWindow;
    FullScreen.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
    if (!SHInitDialog(&FullScreen)) {
        return FALSE;
    }

    // The Back key then reaches the dialog as WM_HOTKEY instead of doing the menu bar's default.
    SendMessageW(SHFindMenuBar(SettingsWindow), SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(BACK_KEY_FLAGS, BACK_KEY_FLAGS));

    for (size_t Index = 0; Index < sizeof(TypingLimits) / sizeof(TypingLimits[0]); Index++) {
        SendDlgItemMessageW(SettingsWindow, TypingLimits[Index].Control, EM_LIMITTEXT,
                            TypingLimits[Index].Limit, 0);
    }
    LoadSettingsIntoDialog();
    EnableActionGroup(ACTION_GROUP_HOLD);
    EnableActionGroup(ACTION_GROUP_TAP);
    SetWindowTextW(SettingsWindow, TEXT("Tapdock"));
    return TRUE;
}

// Once a browse button has been used, every activation puts the focus on the path field of the
// last browse, so the focus is back on it when the file chooser closes. Before any browse no
// control has ChooserTargetId, and the focus is set to none.
static void ActivateSettingsDialog(HWND Window, WPARAM wParam, LPARAM lParam) {
    SHHandleWMActivate(Window, wParam, lParam, &ActivateInfo, 0);
    if (LOWORD(wParam) != WA_INACTIVE) {
        SetFocus(SettingsWindow);
        SetFocus(GetDlgItem(SettingsWindow, ChooserTargetId));
    }
}

// Runs the file chooser for a path field; when the user picks a file the chooser writes its path
// into that field.
static void Browse(int TargetId) {
    ChooserTargetId = TargetId;
    HRSRC TemplateResource =
        FindResourceW(ProgramInstance, MAKEINTRESOURCE(IDD_CHOOSER), RT_DIALOG);
    HGLOBAL Template = LoadResource(ProgramInstance, TemplateResource);
    DialogBoxIndirectParamW(ProgramInstance, (LPCDLGTEMPLATE)Template, SettingsWindow,
                            ChooserDialogProc, 0);
}

static void OnSettingsCommand(WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDM_EXIT:
            ExitCommand();
            break;
        case IDM_SAVE:
            SaveCommand();
            break;
        case IDM_LAUNCHER:
            LauncherCommand();
            break;
        case IDM_ABOUT:
            AboutCommand();
            break;
        case IDC_HOLD_BROWSE:
            Browse(IDC_HOLD_PATH);
            break;
        case IDC_TAP_BROWSE:
            Browse(IDC_TAP_PATH);
            break;
        case IDC_HOLD_ENABLED:
            EnableActionGroup(ACTION_GROUP_HOLD);
            break;
        case IDC_TAP_ENABLED:
            EnableActionGroup(ACTION_GROUP_TAP);
            break;
    }
}

INT_PTR CALLBACK SettingsDialogProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    SettingsWindow = Window;
    switch (Message) {
        case WM_INITDIALOG:
            if (!InitSettingsDialog()) {
                EndDialog(SettingsWindow, -1);
            }
            return TRUE;
        case WM_SIZE:
            SizeSettingsContent(HIWORD(lParam));
            return TRUE;
        case WM_ACTIVATE:
            ActivateSettingsDialog(Window, wParam, lParam);
            return TRUE;
        case WM_CLOSE:
            EndDialog(Window, 0);
            return TRUE;
        case WM_SETTINGCHANGE:
            SHHandleWMSettingChange(Window, wParam, lParam, &ActivateInfo);
            return TRUE;
        case WM_COMMAND:
            OnSettingsCommand(wParam);
            return TRUE;
        case WM_VSCROLL:
            ScrollSettingsContent(LOWORD(wParam));
            return TRUE;
        case WM_INITMENUPOPUP:
            SetLauncherLabel((HMENU)wParam);
            return TRUE;
        case WM_HOTKEY:
            // The menu bar reports the Back key so; it goes to the focused control and never closes
            // the dialog.
            if (HIWORD(lParam) == VK_TBACK) {
                SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
            }
            return TRUE;
    }
    return FALSE;
}
