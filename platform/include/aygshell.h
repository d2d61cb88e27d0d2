// The Windows Mobile shell library as the programs see it on the host.
#pragma once

#include <windows.h>

#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define GN_CONTEXTMENU 1000

typedef struct tagSHRGI {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;

// Tells a tap from a tap-and-hold of the stylus that is down now.
DWORD WINAPI SHRecognizeGesture(SHRGINFO* info);
