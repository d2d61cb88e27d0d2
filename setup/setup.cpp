// TapdockSetup, the setup library the device's CAB installer calls: after the package's files
// are copied it asks for the display type, writes the default settings for it and starts the
// launcher; before they are removed it stops the launcher.
#include "setup.h"

#include "resource.h"

#include "control_event.h"
#include "settings_file.h"

#include <ce_setup.h>
#include <stdio.h>
#include <string.h>

HINSTANCE SetupInstance = NULL;

// The pause in which a stopped launcher gives the taskbar back and ends, before its files go.
#define LAUNCHER_STOP_PAUSE 3000

extern "C" BOOL WINAPI DllMain(HANDLE Module, DWORD Reason, LPVOID Reserved) {
    (void)Reason;
    (void)Reserved;
    SetupInstance = (HINSTANCE)Module;
    return TRUE;
}

// Path receives Folder, a backslash unless Folder ends in one, and FileName. FALSE, with Path
// untouched, when Folder is empty (no folder to write into) or the whole would not fit in
// SETUP_PATH_SIZE characters with the terminator.
static BOOL BuildInstallPath(LPWSTR Path, LPCWSTR Folder, LPCWSTR FileName) {
    size_t FolderLength = wcslen(Folder);
    if (FolderLength == 0) {
        return FALSE;
    }
    BOOL NeedsBackslash = Folder[FolderLength - 1] != TEXT('\\');
    if (FolderLength + (NeedsBackslash ? 1 : 0) + wcslen(FileName) + 1 > SETUP_PATH_SIZE) {
        return FALSE;
    }
    wcscpy(Path, Folder);
    if (NeedsBackslash) {
        wcscat(Path, TEXT("\\"));
    }
    wcscat(Path, FileName);
    return TRUE;
}

// Runs the display type dialog from the library's own template; it sets VgaSelected.
static void AskDisplayType(HWND Parent) {
    HRSRC Found = FindResourceW(SetupInstance, MAKEINTRESOURCE(IDD_DISPLAY_TYPE), RT_DIALOG);
    LPCDLGTEMPLATE Template = (LPCDLGTEMPLATE)LoadResource(SetupInstance, Found);
    DialogBoxIndirectParamW(SetupInstance, Template, Parent, DisplayTypeDialogProc, 0);
}

// The nine-line default: tap-and-hold on the taskbar's top-left corner opens a new SMS, tap off.
// A file that cannot be created is left alone, silently.
static void WriteDefaultSettings(LPCWSTR SettingsPath) {
    FILE* File = _wfopen(SettingsPath, TEXT("w"));
    if (File == NULL) {
        return;
    }
    fputws(TEXT("1\n0\n"), File);
    fputws(VgaSelected ? TEXT("0\n0\n108\n51") : TEXT("0\n0\n54\n25"), File);
    fputws(TEXT("\n\\windows\\tmail.exe\n-service \"SMS\" -to \"\" -body \"\"\n\n"), File);
    fclose(File);
}

static void StartLauncher(LPWSTR LauncherPath) {
    SHELLEXECUTEINFO Launch;
    memset(&Launch, 0, sizeof(Launch));
    Launch.cbSize = sizeof(Launch);
    Launch.lpFile = LauncherPath;
    ShellExecuteEx(&Launch);
}

extern "C" codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall,
                                         BOOL fPreviouslyInstalled, LPCTSTR pszInstallDir) {
    (void)hwndParent;
    (void)fFirstCall;
    (void)fPreviouslyInstalled;
    (void)pszInstallDir;
    return codeINSTALL_INIT_CONTINUE;
}

// An install folder that is empty, or too long for the paths to fit, gives no path to write or
// start: then nothing is asked, written or started.
extern "C" codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs,
                                         WORD cFailedFiles, WORD cFailedRegKeys,
                                         WORD cFailedRegVals, WORD cFailedShortcuts) {
    (void)cFailedDirs;
    (void)cFailedFiles;
    (void)cFailedRegKeys;
    (void)cFailedRegVals;
    (void)cFailedShortcuts;
    WCHAR LauncherPath[SETUP_PATH_SIZE];
    WCHAR SettingsPath[SETUP_PATH_SIZE];
    if (!BuildInstallPath(LauncherPath, pszInstallDir, LAUNCHER_FILE_NAME) ||
        !BuildInstallPath(SettingsPath, pszInstallDir, SETTINGS_FILE_NAME)) {
        return codeINSTALL_EXIT_DONE;
    }
    AskDisplayType(hwndParent);
    WriteDefaultSettings(SettingsPath);
    // Only after the file is closed, so that the launcher reads all of it.
    StartLauncher(LauncherPath);
    return codeINSTALL_EXIT_DONE;
}

extern "C" codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR pszInstallDir) {
    (void)hwndParent;
    (void)pszInstallDir;
    // Whether or not a launcher ran: its program file must be free when the installer deletes it.
    // The event is held through the pause, so that a restart due in it (the settings program's,
    // 3000 ms after a save) finds it taken and starts no launcher from the files about to go.
    HANDLE LauncherEvent = StopLauncherAndHoldEvent();
    Sleep(LAUNCHER_STOP_PAUSE);
    CloseHandle(LauncherEvent);
    return codeUNINSTALL_INIT_CONTINUE;
}

extern "C" codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent) {
    (void)hwndParent;
    return codeUNINSTALL_EXIT_DONE;
}
