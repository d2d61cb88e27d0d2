// A device program for tests: does what its command line names, with the programs' own
// control-event operations, and reports through its exit code and the event log.
//   running              exit code 1 when IsLauncherRunning answers true
//   stop                 StopLauncher
//   spawn                SpawnLauncher
//   spawn-after NAME     waits for the named manual-reset event, then SpawnLauncher
//   stop-then-start      holds the event, sets it, starts the launcher, lets go after 500 ms
//   send-taskbar         sends a table of messages to the taskbar and logs each answer
//   message-box STYLE TEXT  shows a message box; its answer is the exit code
//   hook NAME            hooks the taskbar as a launcher would, without the launcher's
//                        start-up rules, until the named event is set
#include "control_event.h"
#include "settings_file.h"

#include "programs/device_log.h"

#include <windows.h>

#include <string>

namespace {

int SendTableToTaskbar() {
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    if (Taskbar == NULL) {
        return 2;
    }
    struct Row {
        UINT Message;
        WPARAM wParam;
        LPARAM lParam;
    } Rows[] = {{0x8001, 0, 0}, {0x8002, 1, 2}, {0x8003, 0xFFFF, -1}, {0x9000, 123456789, 0x7FFFFFFF}, {0xBFFF, 7, -7}};
    for (const Row& Entry : Rows) {
        LRESULT Answer = SendMessageW(Taskbar, Entry.Message, Entry.wParam, Entry.lParam);
        device::programs::log_event("probe-answer", {{"msg", Entry.Message}, {"wparam", Entry.wParam}, {"lparam", Entry.lParam}, {"result", Answer}});
    }
    return 0;
}

WNDPROC HookPrevious;
WNDPROC HookOriginal;

LRESULT CALLBACK PassingHook(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(HookPrevious, Window, Message, wParam, lParam);
}

int HookUntilSet(const std::u16string& Name) {
    HANDLE Stop = CreateEventW(NULL, FALSE, FALSE, Name.c_str());
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    HookOriginal = (WNDPROC)GetWindowLongW(Taskbar, GWL_WNDPROC);
    HookPrevious = HookOriginal;
    HookPrevious = (WNDPROC)SetWindowLongW(Taskbar, GWL_WNDPROC, (LONG)PassingHook);
    MSG Message;
    for (;;) {
        if (MsgWaitForMultipleObjectsEx(1, &Stop, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
            SetWindowLongW(Taskbar, GWL_WNDPROC, (LONG)HookOriginal);
            PostQuitMessage(0);
        }
        if (!GetMessageW(&Message, NULL, 0, 0)) {
            return 0;
        }
        DispatchMessageW(&Message);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::u16string Command = CommandLine;
    std::u16string Argument;
    if (auto Space = Command.find(u' '); Space != std::u16string::npos) {
        Argument = Command.substr(Space + 1);
        Command.resize(Space);
    }
    if (Command == u"running") {
        return IsLauncherRunning() ? 1 : 0;
    }
    if (Command == u"stop") {
        StopLauncher();
        return 0;
    }
    if (Command == u"spawn") {
        SpawnLauncher(NULL);
        return 0;
    }
    if (Command == u"spawn-after") {
        HANDLE Go = CreateEventW(NULL, TRUE, FALSE, Argument.c_str());
        WaitForSingleObject(Go, INFINITE);
        SpawnLauncher(NULL);
        CloseHandle(Go);
        return 0;
    }
    if (Command == u"stop-then-start") {
        HANDLE Event = CreateLauncherEvent();
        EventModify(Event, EVENT_SET);
        WCHAR LauncherPath[MODULE_PATH_SIZE];
        BuildPathBeside(LauncherPath, MODULE_PATH_SIZE, LAUNCHER_FILE_NAME);
        SHELLEXECUTEINFO Launch = {};
        Launch.cbSize = sizeof(Launch);
        Launch.lpFile = LauncherPath;
        ShellExecuteEx(&Launch);
        Sleep(500);
        CloseHandle(Event);
        return 0;
    }
    if (Command == u"message-box") {
        std::u16string Text;
        UINT Style = 0;
        if (auto Space = Argument.find(u' '); Space != std::u16string::npos) {
            Style = (UINT)_wtol(Argument.substr(0, Space).c_str());
            Text = Argument.substr(Space + 1);
        }
        return MessageBoxW(NULL, Text.c_str(), TEXT("Probe"), Style);
    }
    if (Command == u"hook") {
        return HookUntilSet(Argument);
    }
    if (Command == u"send-taskbar") {
        return SendTableToTaskbar();
    }
    return 100;
}
