// Tapdock, the launcher: its process-wide state, fixed once start-up has installed the taskbar
// hook and only read afterwards.
#pragma once

#include "settings_file.h"

typedef struct {
    BYTE HoldEnabled;
    BYTE TapEnabled;
    INT AreaX;
    INT AreaY;
    INT AreaWidth;
    INT AreaHeight;
    WCHAR HoldPath[SETTINGS_TEXT_SIZE];
    WCHAR HoldParameters[SETTINGS_TEXT_SIZE];
    WCHAR TapPath[SETTINGS_TEXT_SIZE];
    WCHAR TapParameters[SETTINGS_TEXT_SIZE];
} SETTINGS_RECORD;

// The settings, built-in defaults first, then the file's lines: written by LoadSettings.
extern SETTINGS_RECORD SettingsRecord;
// The taskbar window: written by WinMain at start-up.
extern HWND TaskbarWindow;
// The taskbar's procedure before the hook, which the launcher restores: written by WinMain.
extern WNDPROC OriginalTaskbarProc;
// Where the hook passes messages on: written by WinMain when it installs the hook.
extern WNDPROC PreviousTaskbarProc;

void LoadSettings(void);
LRESULT CALLBACK TaskbarHookProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
