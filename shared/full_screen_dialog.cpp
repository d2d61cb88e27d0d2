#include "full_screen_dialog.h"

#include <aygshell.h>
#include <string.h>

BOOL InitFullScreenDialog(HWND Dialog, UINT MenuBarId, HINSTANCE Instance) {
    SHINITDLGINFO FullScreen;
    FullScreen.dwMask = SHIDIM_FLAGS;
    FullScreen.hDlg = Dialog;
    FullScreen.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    if (!SHInitDialog(&FullScreen)) {
        return FALSE;
    }

    SHMENUBARINFO MenuBar;
    memset(&MenuBar, 0, sizeof(MenuBar));
    MenuBar.cbSize = sizeof(MenuBar);
    MenuBar.hwndParent = Dialog;
    MenuBar.dwFlags = SHCMBF_HIDESIPBUTTON;
    MenuBar.nToolBarId = MenuBarId;
    MenuBar.hInstRes = Instance;
    if (!SHCreateMenuBar(&MenuBar)) {
        MessageBoxW(Dialog, TEXT("Menubar failed"), TEXT("Error!"), MB_OK);
        DestroyWindow(Dialog);
        return FALSE;
    }
    return TRUE;
}
