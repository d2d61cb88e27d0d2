// The Windows Mobile shell library as the programs see it on the host.
#pragma once

#include <windows.h>

#include "shell_constants.h"

typedef struct tagSHRGI {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;

// Tells a tap from a tap-and-hold of the stylus that is down now.
DWORD WINAPI SHRecognizeGesture(SHRGINFO* info);

// Dialogs: full-screen sizing and the "ok" button in the taskbar.
typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
BOOL WINAPI SHInitDialog(PSHINITDLGINFO info);

// The soft-key menu bar at the bottom of the screen, built from a menu, its menu-bar data
// (RCDATA of the same number) and the module's strings.
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info);
HWND WINAPI SHFindMenuBar(HWND window);

BOOL WINAPI SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

// Activation and setting changes: the input panel's state kept per window.
typedef struct {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
BOOL WINAPI SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                               DWORD flags);
BOOL WINAPI SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam,
                                    SHACTIVATEINFO* info);
