// The programs' full-screen dialogs: sized to the screen by the shell, with the done button in
// the title bar and a soft-key bar made from a menu resource.
#pragma once

#include <windows.h>

// Sets up Dialog from its WM_INITDIALOG: full screen, the done button, and the soft-key bar
// MenuBarId from Instance's resources without the input panel button. FALSE when the shell
// cannot; a soft-key bar that cannot be made is said in a message box and the dialog destroyed.
BOOL InitFullScreenDialog(HWND Dialog, UINT MenuBarId, HINSTANCE Instance);
