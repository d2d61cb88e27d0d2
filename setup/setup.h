// TapdockSetup: the library's two globals, the size of its path buffers and the display type
// dialog's procedure. Every export runs on the installer's thread, one at a time.
#pragma once

#include <windows.h>

// Each path buffer of Install_Exit, terminator included.
#define SETUP_PATH_SIZE 262

// The library's module handle, where its resources are: written by DllMain at every call.
extern HINSTANCE SetupInstance;
// "VGA / WVGA" was checked when the display type dialog closed: false when the library is
// loaded, set by DisplayTypeDialogProc only, read by Install_Exit.
extern BYTE VgaSelected;

INT_PTR CALLBACK DisplayTypeDialogProc(HWND Dialog, UINT Message, WPARAM wParam, LPARAM lParam);
