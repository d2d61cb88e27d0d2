// For compiling the programs against desktop Win32 headers: the core-library calls that only
// the device has. The build forces this header in front of every program source.
#pragma once

// The desktop's WinMain takes an ANSI command line; the device's takes UTF-16. The desktop
// declaration is moved out of the way so that the programs declare the device's.
#define WinMain DesktopWinMain
#include <windows.h>
#undef WinMain
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                   int showCommand);

#include "../include/ce_constants.h"

#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI EventModify(HANDLE event, DWORD function);
BOOL WINAPI DeleteAndRenameFile(LPCWSTR destination, LPCWSTR source);
#ifdef __cplusplus
}
#endif
