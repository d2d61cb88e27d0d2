// A device program that asks the server for what no well-made program would, to show that the
// server stays up and keeps serving others. It does what its command line names:
//   log-name             logs an event whose name is not UTF-8
//   log-deep N           logs an event whose fields nest N arrays deep
//   log-many N           logs N "filler" events
//   log-large N          logs an event whose fields hold a text of N bytes
//   log-as NAME FIELDS   logs the event NAME with FIELDS (JSON text) as they are
//   nested-windows N [leave]  makes a chain of N windows, each the child of the one before
//   many-children N [leave]   makes a window and N - 1 children of it
//   huge-titles N MIB [leave] makes N top-level windows whose titles are MIB MiB long, the
//                        first of them shown
//   wait-many N          asks for a wait on one event's handle given N times, not through
//                        WaitForMultipleObjects (which takes at most 64), and logs
//                        "hostile-waited" with the wait's result and error
//   dialog-controls N    opens a dialog of N static controls, sent as the request itself (the
//                        client library's reader takes templates of at most 1,024 controls)
// The window commands log "hostile-made" with how many windows were made and the error of the
// first that was not, wait for the named event "hostile-go", destroy what they made and log
// "hostile-destroyed"; with "leave" they end instead, and their windows go with them.
// dialog-controls logs "hostile-dialog" with the dialog's result.
#include "client/connection.h"
#include "common/command_line.h"
#include "common/text.h"
#include "client/device_log.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK PlainProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcW(Window, Message, WParam, LParam);
}

INT_PTR CALLBACK EndingDialogProcedure(HWND Dialog, UINT Message, WPARAM, LPARAM) {
    if (Message == WM_INITDIALOG) {
        EndDialog(Dialog, 7);
    }
    return FALSE;
}

void RegisterPlainClass() {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = PlainProcedure;
    Class.hInstance = GetModuleHandleW(NULL);
    Class.lpszClassName = TEXT("HostileWindow");
    RegisterClassW(&Class);
}

HWND MakeWindow(HWND Parent, const std::u16string& Title) {
    return CreateWindowExW(0, TEXT("HostileWindow"), Title.c_str(), Parent ? WS_CHILD : WS_POPUP, 0,
                           0, 10, 10, Parent, NULL, GetModuleHandleW(NULL), NULL);
}

// Logs how many windows were made, waits for the word to go on, destroys the first (and with it
// every window under it) unless `Leave`, when the windows go with the process, and says so.
int ReportAndDestroy(const std::vector<HWND>& Made, DWORD FirstError, bool Leave) {
    HANDLE Go = CreateEventW(NULL, TRUE, FALSE, TEXT("hostile-go"));
    device::programs::log_event("hostile-made", {{"made", Made.size()}, {"error", FirstError}});
    WaitForSingleObject(Go, INFINITE);
    CloseHandle(Go);
    if (Leave) {
        return 0;
    }
    for (HWND Window : Made) {
        if (IsWindow(Window)) {
            DestroyWindow(Window);
        }
    }
    device::programs::log_event("hostile-destroyed", {{"made", Made.size()}});
    return 0;
}

int MakeWindows(const std::u16string& Command, long Count, long TitleMiB, bool Leave) {
    RegisterPlainClass();
    std::u16string Title(static_cast<std::size_t>(TitleMiB) << 19, u'T'); // 2 bytes a unit
    std::vector<HWND> Made;
    DWORD FirstError = 0;
    HWND Parent = NULL;
    for (long Index = 0; Index < Count; ++Index) {
        HWND Window = MakeWindow(Parent, Title);
        if (Window == NULL) {
            FirstError = GetLastError();
            break;
        }
        Made.push_back(Window);
        if (Command == u"nested-windows" || (Command == u"many-children" && Parent == NULL)) {
            Parent = Window;
        }
    }
    // One of the huge titles shows, so that a wait for a window can find it.
    if (Command == u"huge-titles" && !Made.empty()) {
        ShowWindow(Made.front(), SW_SHOW);
    }
    return ReportAndDestroy(Made, FirstError, Leave);
}

int OpenWideDialog(long Count) {
    device::protocol::DialogBoxRequest Request;
    Request.procedure = reinterpret_cast<std::uintptr_t>(&EndingDialogProcedure);
    Request.dialog.style = WS_POPUP;
    Request.dialog.width = 100;
    Request.dialog.height = 100;
    for (long Index = 0; Index < Count; ++Index) {
        device::protocol::ControlTemplate Control;
        Control.class_atom = 0x0082; // Static
        Control.style = WS_CHILD | WS_VISIBLE;
        Control.width = 10;
        Control.height = 10;
        Control.id = static_cast<std::uint32_t>(Index + 1);
        Request.dialog.controls.push_back(Control);
    }
    auto Reply = device::client::Connection::current().transact(Request);
    device::programs::log_event("hostile-dialog", {{"result", Reply.result}});
    return 0;
}

int WaitOnMany(long Count) {
    HANDLE Event = CreateEventW(NULL, TRUE, FALSE, NULL);
    device::protocol::WaitRequest Request;
    Request.handles.assign(static_cast<std::size_t>(Count), reinterpret_cast<std::uint64_t>(Event));
    Request.timeout_ms = 0;
    auto Reply = device::client::Connection::current().transact(Request);
    device::programs::log_event("hostile-waited",
                                {{"result", Reply.result}, {"error", Reply.error}});
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::u16string Command = CommandLine;
    std::u16string Argument;
    if (auto Space = Command.find(u' '); Space != std::u16string::npos) {
        Argument = Command.substr(Space + 1);
        Command.resize(Space);
    }
    long Count = _wtol(Argument.c_str());
    auto& Connection = device::client::Connection::current();
    if (Command == u"log-name") {
        Connection.transact(device::protocol::ProgramLogRequest{"bad\xff\xfename", "{}"});
        return 0;
    }
    if (Command == u"log-deep") {
        std::string Details = "{\"deep\":" + std::string(static_cast<std::size_t>(Count), '[') +
                              std::string(static_cast<std::size_t>(Count), ']') + "}";
        Connection.transact(device::protocol::ProgramLogRequest{"deep", Details});
        return 0;
    }
    if (Command == u"log-large") {
        std::string Details =
            "{\"text\":\"" + std::string(static_cast<std::size_t>(Count), 'x') + "\"}";
        Connection.transact(device::protocol::ProgramLogRequest{"large", Details});
        return 0;
    }
    if (Command == u"log-as") {
        // Its words as the device reads a command line: the fields may hold quotes.
        auto Words = device::command_line_words(std::string_view(device::to_utf8(CommandLine)));
        Connection.transact(device::protocol::ProgramLogRequest{Words.size() > 1 ? Words[1] : "",
                                                                Words.size() > 2 ? Words[2] : ""});
        return 0;
    }
    if (Command == u"log-many") {
        for (long Index = 0; Index < Count; ++Index) {
            device::programs::log_event("filler", {{"index", Index}});
        }
        return 0;
    }
    std::u16string Rest = Argument.substr(std::min(Argument.find(u' '), Argument.size()));
    bool Leave = Rest.find(u"leave") != std::u16string::npos;
    if (Command == u"nested-windows" || Command == u"many-children") {
        return MakeWindows(Command, Count, 0, Leave);
    }
    if (Command == u"huge-titles") {
        return MakeWindows(Command, Count, _wtol(Rest.c_str()), Leave);
    }
    if (Command == u"dialog-controls") {
        return OpenWideDialog(Count);
    }
    if (Command == u"wait-many") {
        return WaitOnMany(Count);
    }
    return 100;
}
