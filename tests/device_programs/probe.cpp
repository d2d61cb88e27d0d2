// A device program for tests: does what its command line names, with the programs' own
// control-event operations, and reports through its exit code and the event log.
//   running              exit code 1 when IsLauncherRunning answers true
//   stop                 StopLauncher
//   spawn                SpawnLauncher
//   spawn-after NAME     waits for the named manual-reset event, then SpawnLauncher
//   stop-then-start NAME holds the event, sets it, starts the launcher, and lets go once the
//                        named event is set
//   send-taskbar         sends a table of messages to the taskbar and logs each answer
//   message-box STYLE TEXT  shows a message box; its answer is the exit code
//   wait-event NAME MANUAL MS  creates or opens the named event (manual reset when MANUAL is
//                        1) and waits for it; the wait's result is the exit code
//   resources            reads its own resources back and logs what it found
//   hook NAME            hooks the taskbar as a launcher would, without the launcher's
//                        start-up rules, until the named event is set
//   slow-hook NAME       the same, with a procedure that on a stylus-down takes 300 ms before
//                        it logs "probe-hook-acted" and passes the message on
//   windows              makes a hidden window with two children (the first with a child of
//                        its own, the second subclassed), moves them and destroys the window,
//                        recording every message their procedures receive; "probe-step" events
//                        ("created", "moved") divide the record
//   tool-request         sends a request only the device tool may send; exit code 0 if it is
//                        answered (a refusal ends the program with exit code 1)
//   start-together NAME  starts the program NAME beside it three times, one start right after
//                        the other, and holds the server still for 300 ms right after, so that
//                        all three are still starting when it goes on
//   stuck                shows a window "Stuck" with the focus, logs "probe-stuck" and then
//                        stops answering: it sleeps outside the platform until it is killed
//   far-windows NAME     makes visible windows at the far ends of the coordinate range, moves
//                        one further, logs "far-windows-ready" with its client size, and keeps
//                        them until the named event is set
//   file-ops PATH        tries to open the file for writing (_wfopen, then CreateFileW), to move
//                        it away (and back) and to delete it, and logs "probe-file-ops" with each
//                        one's last error (0 for done)
//   hold-library NAME PATH  loads the library at PATH, logs "probe-library-loaded", frees it
//                        once the named event is set, and logs "probe-library-freed"
//   write-file PATH      creates the file with CreateFileW, writes a line into it with WriteFile
//                        and logs "probe-file-written" with the open's and the write's last
//                        error (0 for done) and the bytes written
#include "control_event.h"
#include "message_log.h"
#include "settings_file.h"

#include "client/connection.h"
#include "common/text.h"
#include "client/device_log.h"

#include <windows.h>

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <string>

// The windows of the "windows" scenario, known by their ids (the window itself has none).
#define ID_FIRST_CHILD 1
#define ID_SECOND_CHILD 2
#define ID_INNER_CHILD 3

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
    } Rows[] = {{0x8001, 0, 0},
                {0x8002, 1, 2},
                {0x8003, 0xFFFF, -1},
                {0x9000, 123456789, 0x7FFFFFFF},
                {0xBFFF, 7, -7}};
    for (const Row& Entry : Rows) {
        LRESULT Answer = SendMessageW(Taskbar, Entry.Message, Entry.wParam, Entry.lParam);
        device::programs::log_event("probe-answer", {{"msg", Entry.Message},
                                                     {"wparam", Entry.wParam},
                                                     {"lparam", Entry.lParam},
                                                     {"result", Answer}});
    }
    return 0;
}

int ReportResources() {
    HMODULE Module = GetModuleHandleW(NULL);
    HRSRC Found = FindResourceW(Module, MAKEINTRESOURCE(200), RT_RCDATA);
    const WORD* Data =
        Found != NULL ? (const WORD*)LockResource(LoadResource(Module, Found)) : NULL;
    WCHAR Whole[64], Cut[6];
    int WholeLength = LoadStringW(Module, 17, Whole, 64);
    int CutLength = LoadStringW(Module, 17, Cut, 6);
    int MissingLength = LoadStringW(Module, 99, Whole + 40, 10);
    device::programs::log_event(
        "probe-resources",
        {{"found", Found != NULL},
         {"size", Found != NULL ? SizeofResource(Module, Found) : 0},
         {"first_word", Data != NULL ? Data[0] : 0},
         {"second_word", Data != NULL ? Data[1] : 0},
         {"missing", FindResourceW(Module, MAKEINTRESOURCE(201), RT_RCDATA) == NULL},
         {"string", device::to_utf8(Whole)},
         {"string_length", WholeLength},
         {"cut", device::to_utf8(Cut)},
         {"cut_length", CutLength},
         {"missing_string_length", MissingLength}});
    return 0;
}

WNDPROC HookPrevious;
WNDPROC HookOriginal;

BOOL HookIsSlow = FALSE;

LRESULT CALLBACK PassingHook(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    if (HookIsSlow && Message == WM_LBUTTONDOWN) {
        Sleep(300);
        device::programs::log_event("probe-hook-acted", nlohmann::ordered_json::object());
    }
    return CallWindowProcW(HookPrevious, Window, Message, wParam, lParam);
}

int HookUntilSet(const std::u16string& Name, BOOL Slow) {
    HookIsSlow = Slow;
    HANDLE Stop = CreateEventW(NULL, FALSE, FALSE, Name.c_str());
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    HookOriginal = (WNDPROC)GetWindowLongW(Taskbar, GWL_WNDPROC);
    HookPrevious = HookOriginal;
    HookPrevious = (WNDPROC)SetWindowLongW(Taskbar, GWL_WNDPROC, (LONG)PassingHook);
    MSG Message;
    for (;;) {
        if (MsgWaitForMultipleObjectsEx(1, &Stop, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_OBJECT_0) {
            SetWindowLongW(Taskbar, GWL_WNDPROC, (LONG)HookOriginal);
            PostQuitMessage(0);
        }
        if (!GetMessageW(&Message, NULL, 0, 0)) {
            return 0;
        }
        DispatchMessageW(&Message);
    }
}

const char* ProbeWindowName(HWND Window) {
    switch (GetWindowLongW(Window, GWL_ID)) {
        case ID_FIRST_CHILD:
            return "first";
        case ID_SECOND_CHILD:
            return "second";
        case ID_INNER_CHILD:
            return "inner";
    }
    return "parent";
}

LRESULT CALLBACK ProbeWindowProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    LogMessage(ProbeWindowName(Window), Message, wParam, lParam);
    return DefWindowProcW(Window, Message, wParam, lParam);
}

WNDPROC SubclassedProc;

LRESULT CALLBACK SubclassProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    LogMessage("subclass", Message, wParam, lParam);
    return CallWindowProcW(SubclassedProc, Window, Message, wParam, lParam);
}

HWND CreateProbeWindow(HWND Parent, int Id, int X, int Y, int Width, int Height) {
    return CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("Probe Window"),
                           Parent != NULL ? WS_CHILD : WS_POPUP, X, Y, Width, Height, Parent,
                           (HMENU)(INT_PTR)Id, GetModuleHandleW(NULL), NULL);
}

void RegisterProbeWindowClass() {
    WNDCLASSW WindowClass = {};
    WindowClass.lpfnWndProc = ProbeWindowProc;
    WindowClass.hInstance = GetModuleHandleW(NULL);
    WindowClass.lpszClassName = TEXT("ProbeWindow");
    RegisterClassW(&WindowClass);
}

int RunWindows() {
    RegisterProbeWindowClass();
    HWND Parent = CreateProbeWindow(NULL, 0, 10, 40, 200, 100);
    HWND First = CreateProbeWindow(Parent, ID_FIRST_CHILD, 0, 0, 100, 50);
    CreateProbeWindow(First, ID_INNER_CHILD, 2, 3, 20, 10);
    HWND Second = CreateProbeWindow(Parent, ID_SECOND_CHILD, 0, 50, 100, 50);
    SubclassedProc = (WNDPROC)SetWindowLongW(Second, GWL_WNDPROC, (LONG)SubclassProc);
    device::programs::log_event("probe-step", {{"step", "created"}});
    MoveWindow(Parent, 10, 40, 200, 100, TRUE); // where it is already
    MoveWindow(Parent, 20, 40, 200, 100, TRUE); // moved only
    MoveWindow(Parent, 20, 40, 180, 90, TRUE);  // resized only
    MoveWindow(First, 5, 6, 50, 60, TRUE);      // both
    MoveWindow(First, 5, 6, 50, 60, TRUE);      // the same again
    MoveWindow(Second, 0, 50, 100, 50, TRUE);   // where it is already
    device::programs::log_event("probe-step", {{"step", "moved"}});
    DestroyWindow(Parent);
    return 0;
}

int RunFarWindows(LPCWSTR DoneEventName) {
    RegisterProbeWindowClass();
    HANDLE Done = CreateEventW(NULL, TRUE, FALSE, DoneEventName);
    HWND Far =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("Far"), WS_POPUP | WS_VISIBLE, INT_MAX - 10,
                        INT_MAX - 10, 100, 100, NULL, NULL, GetModuleHandleW(NULL), NULL);
    CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("Far Child"), WS_CHILD | WS_VISIBLE, INT_MAX - 10,
                    INT_MAX - 10, INT_MAX, INT_MAX, Far, NULL, GetModuleHandleW(NULL), NULL);
    CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("Wide"), WS_POPUP | WS_VISIBLE, INT_MIN + 1,
                    INT_MIN + 1, INT_MAX, INT_MAX, NULL, NULL, GetModuleHandleW(NULL), NULL);
    MoveWindow(Far, INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, TRUE);
    RECT Client = {};
    GetClientRect(Far, &Client);
    device::programs::log_event("far-windows-ready",
                                {{"width", Client.right}, {"height", Client.bottom}});
    WaitForSingleObject(Done, INFINITE);
    CloseHandle(Done);
    return 0;
}

int RunStuck() {
    RegisterProbeWindowClass();
    HWND Window = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("Stuck"), WS_POPUP | WS_VISIBLE, 0,
                                  30, 100, 100, NULL, NULL, GetModuleHandleW(NULL), NULL);
    SetFocus(Window);
    device::programs::log_event("probe-stuck", nlohmann::ordered_json::object());
    for (;;) {
        pause();
    }
}

} // namespace

DWORD ErrorOf(BOOL Done) {
    return Done ? 0 : GetLastError();
}

int TryFileOperations(const std::u16string& Path) {
    SetLastError(0);
    FILE* Written = _wfopen(Path.c_str(), TEXT("a"));
    DWORD WriteError = Written != NULL ? 0 : GetLastError();
    if (Written != NULL) {
        fclose(Written);
    }
    HANDLE Opened = CreateFileW(Path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    DWORD OpenError = Opened != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    if (Opened != INVALID_HANDLE_VALUE) {
        CloseHandle(Opened);
    }
    std::u16string Moved = Path + u".moved";
    DWORD MoveError = ErrorOf(MoveFileW(Path.c_str(), Moved.c_str()));
    if (MoveError == 0) {
        MoveFileW(Moved.c_str(), Path.c_str());
    }
    DWORD DeleteError = ErrorOf(DeleteFileW(Path.c_str()));
    device::programs::log_event(
        "probe-file-ops",
        {{"write", WriteError}, {"open", OpenError}, {"move", MoveError}, {"delete", DeleteError}});
    return 0;
}

int WriteWithFileApi(LPCWSTR Path) {
    static const char Line[] = "written through the file API\n";
    HANDLE File = CreateFileW(Path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD OpenError = File != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    DWORD WriteError = 0;
    DWORD Written = 0;
    if (File != INVALID_HANDLE_VALUE) {
        WriteError = ErrorOf(WriteFile(File, Line, sizeof(Line) - 1, &Written, NULL));
        CloseHandle(File);
    }
    device::programs::log_event("probe-file-written",
                                {{"open", OpenError}, {"write", WriteError}, {"written", Written}});
    return 0;
}

int HoldLibrary(LPCWSTR EventName, LPCWSTR Path) {
    HANDLE Go = CreateEventW(NULL, TRUE, FALSE, EventName);
    HMODULE Library = LoadLibraryW(Path);
    if (Library == NULL) {
        return 1;
    }
    device::programs::log_event("probe-library-loaded", nlohmann::ordered_json::object());
    WaitForSingleObject(Go, INFINITE);
    FreeLibrary(Library);
    device::programs::log_event("probe-library-freed", nlohmann::ordered_json::object());
    CloseHandle(Go);
    return 0;
}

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
        HANDLE LetGo = CreateEventW(NULL, TRUE, FALSE, Argument.c_str());
        HANDLE Event = CreateLauncherEvent();
        EventModify(Event, EVENT_SET);
        WCHAR LauncherPath[MODULE_PATH_SIZE];
        BuildPathBeside(LauncherPath, MODULE_PATH_SIZE, LAUNCHER_FILE_NAME);
        SHELLEXECUTEINFO Launch = {};
        Launch.cbSize = sizeof(Launch);
        Launch.lpFile = LauncherPath;
        ShellExecuteEx(&Launch);
        WaitForSingleObject(LetGo, INFINITE);
        CloseHandle(Event);
        CloseHandle(LetGo);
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
    if (Command == u"wait-event") {
        WCHAR Name[64] = {};
        int Manual = 0;
        DWORD Timeout = 0;
        std::u16string Rest = Argument;
        auto Space = Rest.find(u' ');
        Rest.copy(Name, Space < 63 ? Space : 63);
        Rest = Rest.substr(Space + 1);
        Manual = (int)_wtol(Rest.c_str());
        Timeout = (DWORD)_wtol(Rest.substr(Rest.find(u' ') + 1).c_str());
        HANDLE Event = CreateEventW(NULL, Manual, FALSE, Name);
        device::programs::log_event("probe-waiting", {{"name", device::to_utf8(Name)}});
        DWORD Result = WaitForSingleObject(Event, Timeout);
        CloseHandle(Event);
        return (int)Result;
    }
    if (Command == u"resources") {
        return ReportResources();
    }
    if (Command == u"hook" || Command == u"slow-hook") {
        return HookUntilSet(Argument, Command == u"slow-hook");
    }
    if (Command == u"send-taskbar") {
        return SendTableToTaskbar();
    }
    if (Command == u"windows") {
        return RunWindows();
    }
    if (Command == u"start-together") {
        WCHAR ProgramPath[MODULE_PATH_SIZE];
        BuildPathBeside(ProgramPath, MODULE_PATH_SIZE, Argument.c_str());
        for (int Start = 0; Start < 3; Start++) {
            SHELLEXECUTEINFO Launch = {};
            Launch.cbSize = sizeof(Launch);
            Launch.lpFile = ProgramPath;
            ShellExecuteEx(&Launch);
        }
        kill(getppid(), SIGSTOP);
        usleep(300000);
        kill(getppid(), SIGCONT);
        return 0;
    }
    if (Command == u"stuck") {
        return RunStuck();
    }
    if (Command == u"far-windows") {
        return RunFarWindows(Argument.c_str());
    }
    if (Command == u"file-ops") {
        return TryFileOperations(Argument);
    }
    if (Command == u"write-file") {
        return WriteWithFileApi(Argument.c_str());
    }
    if (Command == u"hold-library") {
        std::u16string Name = Argument.substr(0, Argument.find(u' '));
        std::u16string Path = Argument.substr(Name.size() + 1);
        return HoldLibrary(Name.c_str(), Path.c_str());
    }
    if (Command == u"tool-request") {
        device::client::Connection::current().transact(device::protocol::QueryRequest{});
        return 0;
    }
    return 100;
}
