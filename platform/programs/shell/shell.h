// The device's shell: the taskbar across the top of the screen and its Start menu.
#pragma once

#include <windows.h>

// Opens the Start menu below the taskbar, unless it is open.
void OpenStartMenu(HWND taskbar);
// An open Start menu takes its place again after the taskbar's size has changed.
void PlaceStartMenu(HWND taskbar);
BOOL RegisterStartMenuClass(HINSTANCE instance);
