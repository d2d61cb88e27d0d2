// TapdockSettings' entry: one settings dialog at a time, run modally, and the launcher restarted
// after a save so that it reads the new file.
#include "settings.h"

#include "control_event.h"
#include "resource.h"
#include "settings_file.h"

#include <string.h>

// The pause between stopping the old launcher and starting the new one, in milliseconds.
#define RESTART_PAUSE 3000
// The instance event "TapdockSettings", held from the start until the dialog has ended, so that
// a second start made before the first one's dialog shows still finds the first. The second
// start looks for that dialog this many times, this many milliseconds apart.
#define INSTANCE_EVENT_NAME TEXT("TapdockSettings")
#define INSTANCE_LOOKS 50
#define INSTANCE_PAUSE 100

HINSTANCE ProgramInstance;
WCHAR SettingsPath[SETTINGS_PATH_SIZE];
WCHAR ChooserFolder[CHOOSER_FOLDER_SIZE];
HWND SettingsWindow;
SHACTIVATEINFO ActivateInfo = {sizeof(SHACTIVATEINFO), NULL, 0, 0, 0, 0};
BYTE SettingsSaved;
BYTE LauncherNotRunning;
int ChooserTargetId;
INT ContentHeight;

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE PreviousInstance, LPWSTR CommandLine,
                   int ShowCommand) {
    (void)PreviousInstance;
    (void)CommandLine;
    (void)ShowCommand;
    // The settings dialog's caption is the program's name, so an open one is found by it. A
    // start whose instance event exists already waits for the other start's dialog instead of
    // showing a second one.
    HANDLE InstanceEvent = NULL;
    BOOL Alone = FALSE;
    for (int Look = 0; Look < INSTANCE_LOOKS && !Alone; Look++) {
        HWND OpenDialog = FindWindowW(TEXT("Dialog"), TEXT("Tapdock"));
        if (OpenDialog != NULL) {
            SetForegroundWindow(OpenDialog);
            return 0;
        }
        InstanceEvent = CreateEventW(NULL, TRUE, FALSE, INSTANCE_EVENT_NAME);
        Alone = GetLastError() != ERROR_ALREADY_EXISTS;
        if (!Alone) {
            CloseHandle(InstanceEvent);
            Sleep(INSTANCE_PAUSE);
        }
    }
    if (!Alone) {
        return 0;
    }
    ProgramInstance = Instance;

    WCHAR ModulePath[ENTRY_MODULE_PATH_SIZE];
    BuildPathBeside(ModulePath, ENTRY_MODULE_PATH_SIZE, SETTINGS_FILE_NAME);
    wcsncpy(SettingsPath, ModulePath, SETTINGS_PATH_SIZE - 1);
    SettingsPath[SETTINGS_PATH_SIZE - 1] = 0;
    wcscpy(ChooserFolder, TEXT("\\"));

    HRSRC TemplateResource =
        FindResourceW(ProgramInstance, MAKEINTRESOURCE(IDD_SETTINGS), RT_DIALOG);
    HGLOBAL Template = LoadResource(ProgramInstance, TemplateResource);
    INT_PTR Result = DialogBoxIndirectParamW(ProgramInstance, (LPCDLGTEMPLATE)Template, NULL,
                                             SettingsDialogProc, 0);
    if (InstanceEvent != NULL) {
        CloseHandle(InstanceEvent);
    }

    // The launcher reads the file only when it starts. The pause lets the old launcher give the
    // taskbar back and end, so that its event is gone when the new one is started.
    if (SettingsSaved) {
        StopLauncher();
        Sleep(RESTART_PAUSE);
        SpawnLauncher(SettingsWindow);
    }
    return (int)Result;
}
