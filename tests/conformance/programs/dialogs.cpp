// Dialogs and menus: a dialog from a template of the program's resources, found by the program or
// by DialogBoxParamW, the order of the
// messages its procedure gets from creation to its end, and a menu's strings, checks and states.
#include "report.h"

#include "dialogs_resource.h"

#define ORDER_MAX 160

static WCHAR DialogOrder[ORDER_MAX]; // the messages the dialog procedure got, in order

static void NoteMessage(LPCWSTR name) {
    // Room for the comma and the terminator is counted in, so a name that does not fit is dropped
    // whole and the order string stays well formed.
    if (wcslen(DialogOrder) + wcslen(name) + 2 < ORDER_MAX) {
        if (DialogOrder[0] != 0) {
            wcscat(DialogOrder, TEXT(","));
        }
        wcscat(DialogOrder, name);
    }
}

static INT_PTR CALLBACK ProbeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            NoteMessage(TEXT("initdialog"));
            // The last argument of DialogBoxIndirectParamW arrives here, so 7 is reported.
            ReportNumber(TEXT("dialogs.init_parameter"), (LONG)lParam);
            ReportNumber(TEXT("dialogs.edit_found"), GetDlgItem(dialog, IDC_PROBE_EDIT) != NULL);
            ReportNumber(TEXT("dialogs.edit_id"), GetDlgCtrlID(GetDlgItem(dialog, IDC_PROBE_EDIT)));
            ReportNumber(TEXT("dialogs.missing_item"), GetDlgItem(dialog, 999) != NULL);
            SendDlgItemMessageW(dialog, IDC_PROBE_CHECK, BM_SETCHECK, BST_CHECKED, 0);
            // Posted, not sent: the command waits in the queue until this message is finished and
            // the dialog's own loop runs, so the whole dialog passes without a user.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // TRUE lets the system give the focus to the first tab stop. That happens after this
            // return, which is why the focus is checked only in the command below.
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                NoteMessage(TEXT("command-ok"));
                ReportNumber(TEXT("dialogs.focus_on_first_tab_stop"),
                             GetFocus() == GetDlgItem(dialog, IDC_PROBE_EDIT));
                ReportNumber(TEXT("dialogs.check_state"),
                             (LONG)SendDlgItemMessageW(dialog, IDC_PROBE_CHECK, BM_GETCHECK, 0, 0));
                // Only marks the dialog as finished, with 42 as its result; the window is
                // destroyed after this procedure returns. So "ended" is noted before "destroy" and
                // "ncdestroy".
                EndDialog(dialog, 42);
                NoteMessage(TEXT("ended"));
            }
            return TRUE;
        case WM_DESTROY:
            NoteMessage(TEXT("destroy"));
            return FALSE;
        case WM_NCDESTROY:
            NoteMessage(TEXT("ncdestroy"));
            return FALSE;
        default:
            return FALSE;
    }
}

// Ends the dialog it starts with the number it was started with.
static INT_PTR CALLBACK EndingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, lParam);
        return TRUE;
    }
    return FALSE;
}

#define WM_MODELESS_PROBE (WM_USER + 5)

static LONG ModelessInitParameter;
static int ModelessProbes;
static BOOL ModelessDestroyed;

static INT_PTR CALLBACK ModelessDialogProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ModelessInitParameter = (LONG)lParam;
            return TRUE;
        case WM_MODELESS_PROBE:
            ++ModelessProbes;
            return TRUE;
        case WM_DESTROY:
            ModelessDestroyed = TRUE;
            return FALSE;
        default:
            return FALSE;
    }
}

static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes the next message and answers what IsDialogMessageW says of it, dispatching it when the
// dialog does not take it.
static LONG PassThroughDialog(HWND dialog) {
    MSG message;
    if (!GetMessageW(&message, NULL, 0, 0)) {
        return -1;
    }
    if (IsDialogMessageW(dialog, &message)) {
        return TRUE;
    }
    DispatchMessageW(&message);
    return FALSE;
}

// CreateDialogParamW: a modeless dialog beside its enabled owner, run by the program's own loop
// through IsDialogMessageW, and ended by DestroyWindow.
static void ReportModelessDialog(HINSTANCE instance) {
    WNDCLASSW ownerClass = {};
    HWND owner;
    HWND dialog;
    ownerClass.lpfnWndProc = OwnerProc;
    ownerClass.hInstance = instance;
    ownerClass.lpszClassName = TEXT("ConformanceOwner");
    RegisterClassW(&ownerClass);
    owner = CreateWindowExW(0, TEXT("ConformanceOwner"), TEXT("Owner"), WS_POPUP | WS_VISIBLE, 0, 0,
                            100, 100, NULL, NULL, instance, NULL);
    dialog =
        CreateDialogParamW(instance, MAKEINTRESOURCE(IDD_PROBE), owner, ModelessDialogProc, 11);
    ReportNumber(TEXT("modeless.created"), dialog != NULL);
    ReportNumber(TEXT("modeless.init_parameter"), ModelessInitParameter);
    ReportNumber(TEXT("modeless.visible"), IsWindowVisible(dialog));
    ReportNumber(TEXT("modeless.owner_enabled"), IsWindowEnabled(owner));
    ReportNumber(TEXT("modeless.edit_found"), GetDlgItem(dialog, IDC_PROBE_EDIT) != NULL);
    PostMessageW(dialog, WM_MODELESS_PROBE, 0, 0);
    ReportNumber(TEXT("modeless.takes_own_message"), PassThroughDialog(dialog));
    PostMessageW(GetDlgItem(dialog, IDC_PROBE_EDIT), WM_NULL, 0, 0);
    ReportNumber(TEXT("modeless.takes_control_message"), PassThroughDialog(dialog));
    PostMessageW(owner, WM_NULL, 0, 0);
    ReportNumber(TEXT("modeless.leaves_other_message"), PassThroughDialog(dialog));
    ReportNumber(TEXT("modeless.probes_heard"), ModelessProbes);
    ReportCall(TEXT("modeless.destroy"), DestroyWindow(dialog));
    ReportNumber(TEXT("modeless.destroyed"), ModelessDestroyed);
    ReportNumber(TEXT("modeless.missing_template"),
                 CreateDialogParamW(instance, MAKEINTRESOURCE(999), owner, ModelessDialogProc, 0) !=
                     NULL);
    DestroyWindow(owner);
}

// DialogBoxParamW: the template by its resource name, and a name no dialog has.
static void ReportDialogByName(HINSTANCE instance) {
    ReportNumber(
        TEXT("dialogs.by_name_result"),
        (LONG)DialogBoxParamW(instance, MAKEINTRESOURCE(IDD_PROBE), NULL, EndingDialogProc, 9));
    SetLastError(0);
    ReportCallAndError(
        TEXT("dialogs.by_missing_name"),
        (LONG)DialogBoxParamW(instance, MAKEINTRESOURCE(999), NULL, EndingDialogProc, 9));
}

static void ReportDialog(HINSTANCE instance) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCE(IDD_PROBE), RT_DIALOG);
    LPCDLGTEMPLATE dialogTemplate = NULL;
    if (found != NULL) {
        // LockResource turns the loaded resource into a pointer. The memory belongs to the module,
        // so nothing is freed here.
        dialogTemplate = (LPCDLGTEMPLATE)LockResource(LoadResource(instance, found));
    }
    ReportNumber(TEXT("dialogs.template_found"), dialogTemplate != NULL);
    if (dialogTemplate == NULL) {
        return;
    }
    ReportNumber(TEXT("dialogs.result"),
                 (LONG)DialogBoxIndirectParamW(instance, dialogTemplate, NULL, ProbeDialogProc, 7));
    // The dialog is modal: the call above returns after its window is gone, so the string already
    // holds the closing messages.
    ReportText(TEXT("dialogs.order"), DialogOrder);
}

static void ReportMenu(HINSTANCE instance) {
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCE(IDR_PROBE_MENU));
    HMENU popup;
    WCHAR text[32];
    MENUITEMINFOW info = {};
    ReportNumber(TEXT("menus.loaded"), menu != NULL);
    popup = GetSubMenu(menu, 0);
    ReportNumber(TEXT("menus.popup"), popup != NULL);
    ReportNumber(TEXT("menus.popup_past_end"), GetSubMenu(menu, 5) != NULL);
    ReportNumber(TEXT("menus.string_by_command"),
                 GetMenuStringW(popup, IDM_SAVE, text, 32, MF_BYCOMMAND));
    ReportText(TEXT("menus.string_by_command_text"), text);
    ReportNumber(TEXT("menus.string_by_position"),
                 GetMenuStringW(popup, 3, text, 32, MF_BYPOSITION));
    ReportText(TEXT("menus.string_by_position_text"), text);
    ReportNumber(TEXT("menus.string_top"), GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION));
    ReportText(TEXT("menus.string_top_text"), text);
    ReportNumber(TEXT("menus.check_first"),
                 (LONG)CheckMenuItem(popup, IDM_OPEN, MF_BYCOMMAND | MF_CHECKED));
    ReportNumber(TEXT("menus.check_again"),
                 (LONG)CheckMenuItem(popup, IDM_OPEN, MF_BYCOMMAND | MF_UNCHECKED));
    ReportNumber(TEXT("menus.check_missing"),
                 (LONG)CheckMenuItem(popup, 999, MF_BYCOMMAND | MF_CHECKED));
    ReportNumber(TEXT("menus.enable_grayed"),
                 (LONG)EnableMenuItem(popup, IDM_SAVE, MF_BYCOMMAND | MF_ENABLED));
    ReportNumber(TEXT("menus.enable_again"),
                 (LONG)EnableMenuItem(popup, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED));
    ReportNumber(TEXT("menus.enable_missing"),
                 (LONG)EnableMenuItem(popup, 999, MF_BYCOMMAND | MF_GRAYED));
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID;
    ReportCall(TEXT("menus.item_info"), GetMenuItemInfoW(popup, IDM_SAVE, FALSE, &info));
    ReportNumber(TEXT("menus.item_info_state"), (LONG)info.fState);
    ReportNumber(TEXT("menus.item_info_id"), (LONG)info.wID);
    info.fMask = MIIM_STATE;
    info.fState = MFS_CHECKED;
    ReportCall(TEXT("menus.set_item_info"), SetMenuItemInfoW(popup, IDM_QUIT, FALSE, &info));
    ReportNumber(TEXT("menus.after_set_check"),
                 (LONG)CheckMenuItem(popup, IDM_QUIT, MF_BYCOMMAND | MF_UNCHECKED));
    SetLastError(0);
    ReportCall(TEXT("menus.item_info_missing"), GetMenuItemInfoW(popup, 999, FALSE, &info));
    info.fMask = MIIM_STATE | MIIM_TYPE;
    info.fState = 0x5555;
    info.dwTypeData = NULL;
    info.cch = 0;
    ReportCall(TEXT("menus.separator_info"), GetMenuItemInfoW(popup, 2, TRUE, &info));
    ReportNumber(TEXT("menus.separator_state"), (LONG)info.fState);
    ReportNumber(TEXT("menus.separator_type"), (LONG)info.fType);
    wcscpy(text, TEXT("kept"));
    SetLastError(0);
    ReportCallAndError(TEXT("menus.string_missing"),
                       GetMenuStringW(popup, 999, text, 32, MF_BYCOMMAND));
    ReportText(TEXT("menus.string_missing_text"), text);
    wcscpy(text, TEXT("kept"));
    ReportNumber(TEXT("menus.string_separator"), GetMenuStringW(popup, 2, text, 32, MF_BYPOSITION));
    ReportText(TEXT("menus.string_separator_text"), text);
    ReportCall(TEXT("menus.destroy"), DestroyMenu(menu));
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    if (!OpenReport(commandLine)) {
        return 1;
    }
    ReportDialog(instance);
    ReportDialogByName(instance);
    ReportModelessDialog(instance);
    ReportMenu(instance);
    CloseReport();
    return 0;
}
