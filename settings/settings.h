// TapdockSettings: the program-wide state, kept in globals for the program's one run, and the
// settings dialog's procedure. Only the program's one thread touches any of it.
#pragma once

#include <windows.h>
#include <aygshell.h>

// Sizes of the fixed buffers, terminator included.
#define SETTINGS_PATH_SIZE 264
#define CHOOSER_FOLDER_SIZE 264
// The entry point's buffer for the module path; GetModuleFileNameW is given 260 of it.
#define ENTRY_MODULE_PATH_SIZE 262
// A line of the settings file as read into the dialog.
#define SETTINGS_LINE_SIZE 262
// The file chooser's working buffers: the search pattern and each entry's text while it is
// built, and an entry's text read back from the list.
#define CHOOSER_TEXT_SIZE MAX_PATH

// The program's module, in which the resources are looked up: written by WinMain, once.
extern HINSTANCE ProgramInstance;
// The settings file beside the program: written by WinMain, once.
extern WCHAR SettingsPath[SETTINGS_PATH_SIZE];
// The file chooser's folder, "\" at the start: written by WinMain, then by the file chooser.
extern WCHAR ChooserFolder[CHOOSER_FOLDER_SIZE];
// The settings dialog, kept after it has ended: written by SettingsDialogProc at every call.
extern HWND SettingsWindow;
// The input panel's state across activations: written by the shell library's helpers.
extern SHACTIVATEINFO ActivateInfo;
// A save has happened, so the launcher is restarted at the end: written by the Save command.
extern BYTE SettingsSaved;
// No launcher ran when the dialog's menu last opened: written when a popup of the menu opens.
extern BYTE LauncherNotRunning;
// The path field that the file chooser fills: written by the browse buttons.
extern int ChooserTargetId;
// The dialog's template client height plus 6, in pixels: written by InitSettingsDialog.
extern INT ContentHeight;

// The dialog's scrolling: a new client height sets the scroll range; a scroll code moves the
// content.
void SizeSettingsContent(int ClientHeight);
void ScrollSettingsContent(int Code);

// The control that shows each line of the settings file, by line number (there is no line 0).
extern const int LineControl[];

// The menu commands of the settings dialog.
void SetLauncherLabel(HMENU Popup);
void ExitCommand(void);
void SaveCommand(void);
void LauncherCommand(void);
void AboutCommand(void);

INT_PTR CALLBACK SettingsDialogProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChooserDialogProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam);
