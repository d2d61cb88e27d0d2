// The display type dialog: at the end of an installation it asks whether the device has a
// "QVGA / WQVGA" or a "VGA / WVGA" screen. It has no way to cancel: every way of closing it
// records the choice shown at that moment.
#include "setup.h"

#include "full_screen_dialog.h"
#include "resource.h"

BYTE VgaSelected = FALSE;

// Full screen with the done button in the title bar, the "Ok" soft key, "QVGA / WQVGA" checked.
// FALSE when the shell cannot set the dialog up; then nothing is checked.
static BOOL InitDisplayTypeDialog(HWND Dialog) {
    if (!InitFullScreenDialog(Dialog, IDM_DISPLAY_TYPE, SetupInstance)) {
        return FALSE;
    }

    SendMessageW(GetDlgItem(Dialog, IDC_QVGA), BM_SETCHECK, BST_CHECKED, 0);
    return TRUE;
}

// Only "VGA / WVGA" is asked: its state at this moment is the answer.
static void CloseDisplayTypeDialog(HWND Dialog) {
    if (SendMessageW(GetDlgItem(Dialog, IDC_VGA), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        VgaSelected = TRUE;
    }
    EndDialog(Dialog, 0);
}

INT_PTR CALLBACK DisplayTypeDialogProc(HWND Dialog, UINT Message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (Message) {
        case WM_INITDIALOG:
            return InitDisplayTypeDialog(Dialog);

        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:     // the title bar's done button
                case IDCANCEL: // closes exactly like "Ok"
                case IDM_OK:   // the "Ok" soft key
                    CloseDisplayTypeDialog(Dialog);
                    return TRUE;
            }
            return FALSE;

        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                SetFocus(Dialog);
            }
            return FALSE;
    }
    return FALSE;
}
