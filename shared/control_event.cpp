#include "control_event.h"

#include "settings_file.h"

#include <string.h>

HANDLE CreateLauncherEvent(void) {
    return CreateEventW(NULL, FALSE, FALSE, LAUNCHER_EVENT_NAME);
}

BOOL IsLauncherRunning(void) {
    HANDLE Event = CreateLauncherEvent();
    BOOL Running = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(Event);
    return Running;
}

HANDLE StopLauncherAndHoldEvent(void) {
    HANDLE Event = CreateLauncherEvent();
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        EventModify(Event, EVENT_SET);
    }
    return Event;
}

void StopLauncher(void) {
    CloseHandle(StopLauncherAndHoldEvent());
}

void SpawnLauncher(HWND Owner) {
    HANDLE Event = CreateLauncherEvent();
    if (Event != NULL && GetLastError() != ERROR_ALREADY_EXISTS) {
        WCHAR LauncherPath[MODULE_PATH_SIZE];
        BuildPathBeside(LauncherPath, MODULE_PATH_SIZE, LAUNCHER_FILE_NAME);
        SHELLEXECUTEINFO Launch;
        memset(&Launch, 0, sizeof(Launch));
        Launch.cbSize = sizeof(Launch);
        Launch.hwnd = Owner;
        Launch.lpFile = LauncherPath;
        ShellExecuteEx(&Launch);
    }
    // Held until after the launch, so that a second starter meanwhile finds the event.
    CloseHandle(Event);
}
