// The settings file "settings.ini": ten lines in fixed order beside the programs. The reading
// rules here are shared by the launcher and the settings program.
#pragma once

#include <windows.h>

#define SETTINGS_FILE_NAME TEXT("settings.ini")
#define LAUNCHER_FILE_NAME TEXT("Tapdock.exe")

// GetModuleFileNameW is always given this size, the terminator included.
#define MODULE_PATH_SIZE 260
// A text value holds at most 259 characters and its terminator.
#define SETTINGS_TEXT_SIZE 260

// Line numbers of the file, from 1.
#define LINE_HOLD_ENABLED 1
#define LINE_TAP_ENABLED 2
#define LINE_AREA_X 3
#define LINE_AREA_Y 4
#define LINE_AREA_WIDTH 5
#define LINE_AREA_HEIGHT 6
#define LINE_HOLD_PATH 7
#define LINE_HOLD_PARAMETERS 8
#define LINE_TAP_PATH 9
#define LINE_TAP_PARAMETERS 10
#define SETTINGS_LINE_COUNT 10

// Called once per line read, with the line's number (held at 10 after the tenth line) and the
// line as read, line end included.
typedef void (*SETTINGS_LINE_PROC)(int LineNumber, LPWSTR Line);

// Removes every space, carriage return and line feed at the end of Text, in place.
LPWSTR TrimLineEnd(LPWSTR Text);

// A flag line is on when its first character, before any trimming, is "1".
BOOL IsFlagLineOn(LPCWSTR Line);

// Reads the file at Path line by line into LineBuffer (LineBufferSize characters with the
// terminator) and hands each line to ApplyLine. A missing file changes nothing.
void ReadSettingsFile(LPCWSTR Path, LPWSTR LineBuffer, int LineBufferSize,
                      SETTINGS_LINE_PROC ApplyLine);

// The running program's own folder with FileName in place of the program's name, in Path
// (PathSize characters; the module path is read with at most MODULE_PATH_SIZE). Empty when
// FileName does not fit after the folder.
void BuildPathBeside(LPWSTR Path, int PathSize, LPCWSTR FileName);
