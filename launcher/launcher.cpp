// Tapdock's entry: create the control event, read the settings, put TaskbarHookProc in front of
// the taskbar's procedure, and wait until the event asks for a stop.
#include "launcher.h"

#include "control_event.h"

// A launcher that finds the event already there looks again this often, this far apart, before
// it concludes that another launcher runs. A starter holds the event only while it starts the
// launcher, far less than this second.
#define START_LOOKS 10
#define START_LOOK_PAUSE 100
// Every kind of input wakes the wait: keys, stylus moves and buttons, posted messages, timers,
// painting and sent messages.
#define LAUNCHER_WAKE_MASK                                                                         \
    (QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE)

// The control event, held for the process's life: written by WinMain, released at the end.
static HANDLE LauncherEvent;
HWND TaskbarWindow;
WNDPROC OriginalTaskbarProc;
WNDPROC PreviousTaskbarProc;

// Creates the control event, first thing. A starter holds the event only for the span of one
// call, so an event that is still there after a few looks belongs to another launcher: this
// one then ends without touching the taskbar, which must never be left with the procedure of
// a launcher that has ended. A stop request found pending ends this launcher at once; it is set
// again, since it may have been meant for a launcher that runs.
// Returns FALSE when the launcher is to end.
static BOOL TakeLauncherEvent(void) {
    for (int Look = 1;; Look++) {
        LauncherEvent = CreateLauncherEvent();
        if (LauncherEvent == NULL || GetLastError() != ERROR_ALREADY_EXISTS) {
            return TRUE;
        }
        if (WaitForSingleObject(LauncherEvent, 0) == WAIT_OBJECT_0) {
            EventModify(LauncherEvent, EVENT_SET);
            return FALSE;
        }
        if (Look == START_LOOKS) {
            return FALSE;
        }
        CloseHandle(LauncherEvent);
        LauncherEvent = NULL;
        Sleep(START_LOOK_PAUSE);
    }
}

static void RunUntilStopped(void) {
    MSG Message;
    for (;;) {
        DWORD Woken = MsgWaitForMultipleObjectsEx(1, &LauncherEvent, INFINITE, LAUNCHER_WAKE_MASK,
                                                  MWMO_INPUTAVAILABLE);
        if (Woken == WAIT_OBJECT_0) {
            SetWindowLongW(TaskbarWindow, GWL_WNDPROC, (LONG)OriginalTaskbarProc);
            PostQuitMessage(0);
        }
        if (!GetMessageW(&Message, NULL, 0, 0)) {
            return;
        }
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE PreviousInstance, LPWSTR CommandLine,
                   int ShowCommand) {
    (void)Instance;
    (void)PreviousInstance;
    (void)CommandLine;
    (void)ShowCommand;
    if (!TakeLauncherEvent()) {
        return 0;
    }
    LoadSettings();
    TaskbarWindow = FindWindowW(TEXT("HHTaskBar"), NULL);
    OriginalTaskbarProc = (WNDPROC)GetWindowLongW(TaskbarWindow, GWL_WNDPROC);
    // The hook may run before SetWindowLongW returns; until then it passes messages to the
    // procedure it is replacing, which is this one.
    PreviousTaskbarProc = OriginalTaskbarProc;
    PreviousTaskbarProc =
        (WNDPROC)SetWindowLongW(TaskbarWindow, GWL_WNDPROC, (LONG)TaskbarHookProc);
    RunUntilStopped();
    return 0;
}
