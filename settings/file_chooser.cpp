// The file chooser: one folder of the device at a time in a sorted list, ".." to go up, "\name"
// to go into a folder, a bare name to pick a file. A picked file's full path goes into the path
// field the chooser was opened for. The folder shown is kept in ChooserFolder from one opening
// to the next, for both path fields.
//
// Paths stay within MAX_PATH: the list leaves out a folder whose listing pattern (its path and
// "*") would not fit in MAX_PATH characters with the terminator, and a file whose full path
// would not, so every entry shown can be opened and no path is ever cut.
#include "settings.h"

#include "full_screen_dialog.h"
#include "resource.h"

#include <string.h>

// The list's margins within the chooser: 6 pixels at the sides and top, and room at the
// bottom for the menu bar.
#define LIST_MARGIN 6
#define LIST_WIDTH_MARGIN 12
#define LIST_HEIGHT_MARGIN 63
#define LIST_STYLE                                                                                 \
    (WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_SORT |          \
     LBS_NOTIFY)
// The Back key's flags on the menu bar: no default action, but a notification to the chooser.
#define BACK_KEY_FLAGS (SHMBOF_NODEFAULT | SHMBOF_NOTIFY)
// The longest folder that can be listed: its pattern, the folder and "*", fits MAX_PATH with
// the terminator.
#define LONGEST_LISTED_FOLDER (MAX_PATH - 2)
// The longest full path of a file that can be picked, without the terminator.
#define LONGEST_PICKED_PATH (MAX_PATH - 1)

// Cuts ChooserFolder back to its parent folder, keeping the parent's trailing backslash: after
// a pick the file's folder, after an opening without one the folder above the one shown last.
// The root stays the root.
static void ChooserGoUp(void) {
    int Index = (int)wcslen(ChooserFolder) - 1;
    if (Index >= 0 && ChooserFolder[Index] == TEXT('\\')) {
        Index--;
    }
    for (; Index >= 0; Index--) {
        if (ChooserFolder[Index] == TEXT('\\')) {
            ChooserFolder[Index + 1] = 0;
            return;
        }
    }
}

// Whether an entry of ChooserFolder can be shown: a folder only if it can be listed in turn, a
// file only if its full path fits MAX_PATH.
static BOOL EntryFits(const WIN32_FIND_DATAW* Found) {
    size_t Length = wcslen(ChooserFolder);
    size_t NameLength = 0;
    while (NameLength < MAX_PATH && Found->cFileName[NameLength] != 0) {
        NameLength++;
    }
    if (Found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Length + NameLength + 1 <= LONGEST_LISTED_FOLDER;
    }
    return Length + NameLength <= LONGEST_PICKED_PATH;
}

// Appends the entries of ChooserFolder to the list, each folder as "\" and its name, and
// selects the first one in the list's order. Below the root ".." comes first, even when the
// folder cannot be listed, so that the user can always go up.
static void FillChooserList(HWND Chooser) {
    WCHAR Text[CHOOSER_TEXT_SIZE];
    if (wcslen(ChooserFolder) != 1 || ChooserFolder[0] != TEXT('\\')) {
        SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_ADDSTRING, 0, (LPARAM)TEXT(".."));
        SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_SETCURSEL, 0, 0);
    }
    if (wcslen(ChooserFolder) > LONGEST_LISTED_FOLDER) {
        return;
    }
    wcscpy(Text, ChooserFolder);
    wcscat(Text, TEXT("*"));
    WIN32_FIND_DATAW Found;
    HANDLE Search = FindFirstFileW(Text, &Found);
    if (Search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (!EntryFits(&Found)) {
            continue;
        }
        if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            wcscpy(Text, TEXT("\\"));
            wcscat(Text, Found.cFileName);
        } else {
            wcscpy(Text, Found.cFileName);
        }
        SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_ADDSTRING, 0, (LPARAM)Text);
    } while (FindNextFileW(Search, &Found));
    SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_SETCURSEL, 0, 0);
    FindClose(Search);
}

static void RefillChooserList(HWND Chooser) {
    SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_RESETCONTENT, 0, 0);
    FillChooserList(Chooser);
}

// Acts on the selected entry: up, into a folder, or the file picked. Nothing is selected:
// nothing happens, and the chooser stays open.
static void OpenChooserEntry(HWND Chooser) {
    WCHAR Entry[CHOOSER_TEXT_SIZE];
    LRESULT Selected = SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_GETCURSEL, 0, 0);
    if (Selected == LB_ERR) {
        return;
    }
    LRESULT Length = SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_GETTEXTLEN, Selected, 0);
    if (Length == LB_ERR || Length >= CHOOSER_TEXT_SIZE) {
        return;
    }
    SendDlgItemMessageW(Chooser, IDC_CHOOSER_LIST, LB_GETTEXT, Selected, (LPARAM)Entry);
    size_t FolderLength = wcslen(ChooserFolder);
    if (wcscmp(Entry, TEXT("..")) == 0) {
        ChooserGoUp();
        RefillChooserList(Chooser);
    } else if (Entry[0] == TEXT('\\')) {
        // The folder's trailing backslash gives way to the entry's own, and a new one ends it.
        if (FolderLength + (size_t)Length > LONGEST_LISTED_FOLDER) {
            return;
        }
        if (FolderLength > 0) {
            ChooserFolder[FolderLength - 1] = 0;
        }
        wcscat(ChooserFolder, Entry);
        wcscat(ChooserFolder, TEXT("\\"));
        RefillChooserList(Chooser);
    } else {
        if (FolderLength + (size_t)Length > LONGEST_PICKED_PATH) {
            return;
        }
        EndDialog(Chooser, 0);
        wcscat(ChooserFolder, Entry);
        SetWindowTextW(GetDlgItem(SettingsWindow, ChooserTargetId), ChooserFolder);
    }
}

// The list fills the screen but for its margins and the menu bar; the chooser's own size, the
// template's until SHInitDialog, does not matter.
static void CreateChooserList(HWND Chooser) {
    HDC Screen = GetDC(NULL);
    int Width = GetDeviceCaps(Screen, HORZRES);
    int Height = GetDeviceCaps(Screen, VERTRES);
    ReleaseDC(NULL, Screen);
    CreateWindowExW(0, TEXT("ListBox"), TEXT(""), LIST_STYLE, LIST_MARGIN, LIST_MARGIN,
                    Width - LIST_WIDTH_MARGIN, Height - LIST_HEIGHT_MARGIN, Chooser,
                    (HMENU)(UINT_PTR)IDC_CHOOSER_LIST, ProgramInstance, NULL);
}

static BOOL InitChooserDialog(HWND Chooser) {
    CreateChooserList(Chooser);

    if (!InitFullScreenDialog(Chooser, IDM_CHOOSER, ProgramInstance)) {
        return FALSE;
    }

    // The Back key then reaches the chooser as WM_HOTKEY instead of doing the menu bar's default.
    SendMessageW(SHFindMenuBar(Chooser), SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(BACK_KEY_FLAGS, BACK_KEY_FLAGS));

    ChooserGoUp();
    FillChooserList(Chooser);
    // The list is the only tab stop, so it takes the focus.
    return TRUE;
}

static BOOL OnChooserCommand(HWND Chooser, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDCANCEL:
        case IDM_CHOOSER_BACK:
            EndDialog(Chooser, 0);
            return TRUE;
        case IDOK:
        case IDM_CHOOSER_OK:
            OpenChooserEntry(Chooser);
            return TRUE;
        case IDC_CHOOSER_LIST:
            // A single tap only selects; a double tap acts on the entry.
            if (HIWORD(wParam) == LBN_DBLCLK) {
                OpenChooserEntry(Chooser);
            }
            return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ChooserDialogProc(HWND Chooser, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case WM_INITDIALOG:
            return InitChooserDialog(Chooser);
        case WM_COMMAND:
            return OnChooserCommand(Chooser, wParam);
        case WM_HOTKEY:
            // The Back key goes to the focused control; the chooser neither closes nor moves.
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
            return TRUE;
    }
    return FALSE;
}
