// A device program for the dialog tests: opens one of its dialogs as its command line names and
// records what its dialog procedure sees in the event log.
//   units | units-ex     a dialog in the plain or the extended template form, owned by a window
//                        of the probe's; records its client size, a control's place and whether
//                        the owner is enabled, then ends inside WM_INITDIALOG with 7
//   controls             the full-screen controls dialog with a menu bar and the Back key taken
//                        over; records sizes, commands, hot keys and popups, and ends on IDOK,
//                        IDCANCEL or the Done soft key with that command
//   no-menu-bar          tries menu bars whose resources are missing or malformed, records the
//                        answers and ends with 0
//   scroll CASES         sets the dialog's scroll bar for each case "mask,min,max,page,pos"
//                        (cases separated by ';', each from a reset bar) and records what it reads
//   menu-calls           loads its menu and records the answers of the menu calls on it, ends
//                        with 0
//   sequence FOCUS       the sequence dialog, owned by a window of the probe's: records every
//                        message the dialog procedure and the owner receive. WM_INITDIALOG
//                        returns TRUE for FOCUS "focus-default", FALSE for "focus-none", and
//                        FALSE after giving the Go button the focus itself for "focus-set". Once
//                        shown (WM_SHOWWINDOW) it posts WM_APP, on which the dialog records where
//                        the focus is and ends with IDOK, recording whether it is still visible
#include "dialog_probe_resource.h"
#include "message_log.h"

#include "client/device_log.h"

#include <aygshell.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using Fields = nlohmann::ordered_json;

// Set by WinMain.
HINSTANCE ProbeInstance;
HWND OwnerWindow;
BOOL RecordOwnerMessages;
std::u16string Scenario;
std::u16string Argument;

void Record(const char* Event, const Fields& Details) {
    device::programs::log_event(Event, Details);
}

std::string Narrow(const WCHAR* Text) {
    std::string Result;
    for (; *Text != 0; ++Text) {
        Result.push_back(static_cast<char>(*Text));
    }
    return Result;
}

void RecordClient(const char* Event, HWND Window) {
    RECT Client = {};
    RECT Place = {};
    GetClientRect(Window, &Client);
    GetWindowRect(Window, &Place);
    Record(Event, {{"width", Client.right},
                   {"height", Client.bottom},
                   {"left", Place.left},
                   {"top", Place.top}});
}

void InitUnitsDialog(HWND Dialog) {
    RecordClient("probe-client", Dialog);
    RECT Button = {};
    GetWindowRect(GetDlgItem(Dialog, IDC_UNITS_BUTTON), &Button);
    RECT Frame = {};
    GetWindowRect(Dialog, &Frame);
    Record("probe-control", {{"left", Button.left - Frame.left},
                             {"top", Button.top - Frame.top},
                             {"width", Button.right - Button.left},
                             {"height", Button.bottom - Button.top}});
    Record("probe-owner", {{"enabled", IsWindowEnabled(OwnerWindow) != FALSE},
                           {"parent_is_owner", GetParent(Dialog) == OwnerWindow}});
    EndDialog(Dialog, 7);
}

BOOL CreateProbeMenuBar(HWND Dialog, UINT Number) {
    SHMENUBARINFO MenuBar = {};
    MenuBar.cbSize = sizeof(MenuBar);
    MenuBar.hwndParent = Dialog;
    MenuBar.nToolBarId = Number;
    MenuBar.hInstRes = ProbeInstance;
    BOOL Created = SHCreateMenuBar(&MenuBar);
    Record("probe-menu-bar",
           {{"number", Number},
            {"created", Created != FALSE},
            {"found", SHFindMenuBar(Dialog) == MenuBar.hwndMB && MenuBar.hwndMB != NULL}});
    return Created;
}

void InitControlsDialog(HWND Dialog) {
    CreateProbeMenuBar(Dialog, IDM_PROBE);
    SHINITDLGINFO FullScreen = {SHIDIM_FLAGS, Dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_DONEBUTTON};
    SHInitDialog(&FullScreen);
    SendMessageW(SHFindMenuBar(Dialog), SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    SendDlgItemMessageW(Dialog, IDC_LIMITED, EM_LIMITTEXT, 4, 0);
    SetWindowTextW(GetDlgItem(Dialog, IDC_LIMITED), TEXT("123456789"));
    WCHAR Short[5];
    int Length = GetWindowTextW(GetDlgItem(Dialog, IDC_LIMITED), Short, 5);
    Record("probe-text",
           {{"text", Narrow(Short)},
            {"length", Length},
            {"whole_length", GetWindowTextLengthW(GetDlgItem(Dialog, IDC_LIMITED))},
            {"limit", SendDlgItemMessageW(Dialog, IDC_LIMITED, EM_GETLIMITTEXT, 0, 0)}});
}

void InitMissingMenuBars(HWND Dialog) {
    CreateProbeMenuBar(Dialog, 999);
    CreateProbeMenuBar(Dialog, IDM_BROKEN);
    EndDialog(Dialog, 0);
}

std::vector<std::u16string> Split(const std::u16string& Text, char16_t Separator) {
    std::vector<std::u16string> Parts;
    std::size_t Start = 0;
    for (std::size_t End; (End = Text.find(Separator, Start)) != std::u16string::npos;
         Start = End + 1) {
        Parts.push_back(Text.substr(Start, End - Start));
    }
    Parts.push_back(Text.substr(Start));
    return Parts;
}

void RunScrollCases(HWND Dialog) {
    for (const auto& Case : Split(Argument, u';')) {
        auto Values = Split(Case, u',');
        if (Values.size() != 5) {
            continue;
        }
        SCROLLINFO Reset = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        SetScrollInfo(Dialog, SB_VERT, &Reset, FALSE);
        SCROLLINFO Change = {sizeof(SCROLLINFO),
                             static_cast<UINT>(_wtol(Values[0].c_str())),
                             _wtoi(Values[1].c_str()),
                             _wtoi(Values[2].c_str()),
                             static_cast<UINT>(_wtol(Values[3].c_str())),
                             _wtoi(Values[4].c_str()),
                             0};
        int Returned = SetScrollInfo(Dialog, SB_VERT, &Change, TRUE);
        SCROLLINFO Read = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(Dialog, SB_VERT, &Read);
        Record("probe-scroll", {{"returned", Returned},
                                {"min", Read.nMin},
                                {"max", Read.nMax},
                                {"page", Read.nPage},
                                {"pos", Read.nPos}});
    }
    EndDialog(Dialog, 0);
}

INT_PTR CALLBACK ProbeDialogProc(HWND Dialog, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case WM_INITDIALOG:
            if (Scenario == u"units" || Scenario == u"units-ex") {
                InitUnitsDialog(Dialog);
            } else if (Scenario == u"controls") {
                InitControlsDialog(Dialog);
            } else if (Scenario == u"no-menu-bar") {
                InitMissingMenuBars(Dialog);
            } else {
                RunScrollCases(Dialog);
            }
            return TRUE;
        case WM_SIZE:
            RecordClient("probe-size", Dialog);
            return TRUE;
        case WM_ACTIVATE:
            Record("probe-activate", {{"state", LOWORD(wParam)}});
            return TRUE;
        case WM_COMMAND:
            Record("probe-command", {{"id", LOWORD(wParam)}, {"code", HIWORD(wParam)}});
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL ||
                LOWORD(wParam) == IDM_DONE) {
                EndDialog(Dialog, LOWORD(wParam));
            }
            return TRUE;
        case WM_INITMENUPOPUP:
            Record("probe-popup", {{"index", LOWORD(lParam)}, {"has_menu", wParam != 0}});
            return TRUE;
        case WM_HOTKEY:
            Record("probe-hotkey", {{"key", HIWORD(lParam)}});
            if (HIWORD(lParam) == VK_TBACK) {
                SHSendBackToFocusWindow(Message, wParam, lParam);
            }
            return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK SequenceDialogProc(HWND Dialog, UINT Message, WPARAM wParam, LPARAM lParam) {
    LogMessage("dialog", Message, wParam, lParam);
    switch (Message) {
        case WM_SHOWWINDOW:
            if (wParam != 0) {
                PostMessageW(Dialog, WM_APP, 0, 0);
            }
            return FALSE;
        case WM_INITDIALOG:
            if (Argument == u"focus-set") {
                SetFocus(GetDlgItem(Dialog, IDC_UNITS_BUTTON));
            }
            return Argument == u"focus-default" ? TRUE : FALSE;
        case WM_APP:
            Record("probe-started",
                   {{"focus_on_edit", GetFocus() == GetDlgItem(Dialog, IDC_SEQUENCE_EDIT)},
                    {"focus_on_button", GetFocus() == GetDlgItem(Dialog, IDC_UNITS_BUTTON)},
                    {"foreground", GetForegroundWindow() == Dialog},
                    {"visible", IsWindowVisible(Dialog) != FALSE}});
            EndDialog(Dialog, IDOK);
            Record("probe-ending", {{"visible", IsWindowVisible(Dialog) != FALSE}});
            return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK OwnerProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    if (RecordOwnerMessages) {
        LogMessage("owner", Message, wParam, lParam);
    }
    if (Message == WM_ENABLE) {
        Record("probe-owner-enable", {{"enabled", wParam != 0}});
    }
    return DefWindowProcW(Window, Message, wParam, lParam);
}

void CreateOwnerWindow() {
    WNDCLASSW OwnerClass = {};
    OwnerClass.lpfnWndProc = OwnerProc;
    OwnerClass.hInstance = ProbeInstance;
    OwnerClass.lpszClassName = TEXT("ProbeOwner");
    RegisterClassW(&OwnerClass);
    OwnerWindow = CreateWindowExW(0, TEXT("ProbeOwner"), TEXT("Probe Owner"), WS_POPUP | WS_VISIBLE,
                                  0, 26, 240, 268, NULL, NULL, ProbeInstance, NULL);
}

int OpenDialog(int Number, DLGPROC Procedure = ProbeDialogProc) {
    HRSRC Resource = FindResourceW(ProbeInstance, MAKEINTRESOURCE(Number), RT_DIALOG);
    auto Template =
        static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(ProbeInstance, Resource)));
    INT_PTR Result = DialogBoxIndirectParamW(ProbeInstance, Template, OwnerWindow, Procedure, 0);
    Record("probe-returned",
           {{"result", Result},
            {"owner_enabled", OwnerWindow == NULL || IsWindowEnabled(OwnerWindow) != FALSE}});
    return static_cast<int>(Result);
}

// The probe menu: "Done", then the popup "Menu" with "First", "Second" and "Grayed" (grayed).
int RecordMenuCalls() {
    HMENU Missing = LoadMenuW(ProbeInstance, MAKEINTRESOURCE(4242));
    Record("probe-load-missing", {{"null", Missing == NULL}, {"error", GetLastError()}});
    HMENU Menu = LoadMenuW(ProbeInstance, MAKEINTRESOURCE(IDM_PROBE));
    HMENU Popup = GetSubMenu(Menu, 1);
    WCHAR Short[4];
    int Copied = GetMenuStringW(Menu, IDM_SECOND, Short, 4, MF_BYCOMMAND);
    WCHAR Text[16] = {};
    MENUITEMINFOW Item = {};
    Item.cbSize = sizeof(Item);
    Item.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID;
    Item.dwTypeData = Text;
    Item.cch = 16;
    BOOL Got = GetMenuItemInfoW(Popup, 2, TRUE, &Item);
    Record("probe-menu-calls",
           {{"popup", Popup != NULL},
            {"no_popup", GetSubMenu(Menu, 0) == NULL},
            {"short", Narrow(Short)},
            {"copied", Copied},
            {"length", GetMenuStringW(Menu, IDM_SECOND, NULL, 0, MF_BYCOMMAND)},
            {"got", Got != FALSE},
            {"text", Narrow(Text)},
            {"cch", Item.cch},
            {"state", Item.fState},
            {"id", Item.wID},
            {"check", CheckMenuItem(Menu, IDM_FIRST, MF_BYCOMMAND | MF_CHECKED)},
            {"check_again", CheckMenuItem(Menu, IDM_FIRST, MF_BYCOMMAND | MF_UNCHECKED)},
            {"check_missing", static_cast<int>(CheckMenuItem(Menu, 4242, MF_CHECKED))},
            {"enable", EnableMenuItem(Popup, 2, MF_BYPOSITION | MF_ENABLED)},
            {"enable_missing", EnableMenuItem(Menu, 4242, MF_GRAYED)},
            {"destroyed", DestroyMenu(Menu) != FALSE},
            {"destroyed_again", DestroyMenu(Menu) != FALSE}});
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPWSTR CommandLine, int) {
    ProbeInstance = Instance;
    Scenario = CommandLine;
    if (auto Space = Scenario.find(u' '); Space != std::u16string::npos) {
        Argument = Scenario.substr(Space + 1);
        Scenario.resize(Space);
    }
    if (Scenario == u"units" || Scenario == u"units-ex") {
        CreateOwnerWindow();
        return OpenDialog(Scenario == u"units" ? IDD_UNITS : IDD_UNITS_EX);
    }
    if (Scenario == u"sequence") {
        CreateOwnerWindow();
        RecordOwnerMessages = TRUE;
        return OpenDialog(IDD_SEQUENCE, SequenceDialogProc);
    }
    if (Scenario == u"menu-calls") {
        return RecordMenuCalls();
    }
    if (Scenario == u"controls") {
        return OpenDialog(IDD_CONTROLS);
    }
    if (Scenario == u"no-menu-bar" || Scenario == u"scroll") {
        return OpenDialog(IDD_UNITS_EX);
    }
    return 100;
}
