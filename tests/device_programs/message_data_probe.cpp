// A device program for tests of the messages that carry a pointer, sent between processes:
//   serve    opens a window "DataServer" whose procedure answers through the pointers it is
//            given (EM_GETSEL, SBM_GETSCROLLINFO, SBM_SETSCROLLINFO, LB_GETTEXT) until closed
//   ask      sends each of those to the "DataServer" window, and EM_SETSEL/EM_GETSEL to a
//            built-in edit of its own, adds items to built-in lists of its own, and logs what
//            came back
#include "client/device_log.h"

#include <windows.h>

#include <string>

namespace {

// Run as two processes, this checks that messages whose parameters are pointers carry their data
// to another process and back. One process registers a window class, opens a window and answers
// fixed values through the pointers it gets; the other finds that window by class, sends the
// messages and logs the results. The server must already have its window open when the asker
// starts, and the asker never closes it. The asker then sends similar messages to edit and list
// controls in its own process.
#define SERVER_CLASS TEXT("DataServer")

// Writes each answer through the pointer as if it were local. A sender's address means nothing in
// this process, so the sender sees these values only if the pointed-to data is carried both ways.
LRESULT CALLBACK ServerProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    switch (Message) {
        case EM_GETSEL:
            // Either pointer may be null, as in the asker's second EM_GETSEL, and then only the
            // packed result answers.
            if (wParam != 0) {
                *reinterpret_cast<DWORD*>(wParam) = 3;
            }
            if (lParam != 0) {
                *reinterpret_cast<DWORD*>(lParam) = 8;
            }
            // Start goes in the low word and end in the high word: 8 * 65536 + 3 = 524291.
            return MAKELONG(3, 8);
        case SBM_GETSCROLLINFO: {
            SCROLLINFO* Info = reinterpret_cast<SCROLLINFO*>(lParam);
            // Checks that the caller's input fields arrived too. On a mismatch nothing is written,
            // so the asker logs result 0 and the zeros it started with.
            if (Info->cbSize != sizeof(SCROLLINFO) || Info->fMask != SIF_ALL) {
                return FALSE;
            }
            Info->nMin = -5;
            Info->nMax = 120;
            Info->nPage = 30;
            Info->nPos = 44;
            Info->nTrackPos = 45;
            return TRUE;
        }
        case SBM_SETSCROLLINFO: {
            const SCROLLINFO* Info = reinterpret_cast<const SCROLLINFO*>(lParam);
            device::programs::log_event("server-scroll-info", {{"min", Info->nMin},
                                                               {"max", Info->nMax},
                                                               {"page", Info->nPage},
                                                               {"pos", Info->nPos}});
            // Returning the received position lets the sender confirm that its structure was read.
            return Info->nPos;
        }
        case LB_GETTEXT: {
            // "item-N" for an index below ten, written whole: the caller sized its buffer.
            WCHAR Text[] = TEXT("item-0");
            Text[5] = static_cast<WCHAR>(TEXT('0') + wParam % 10);
            wcscpy(reinterpret_cast<LPWSTR>(lParam), Text);
            // The length leaves out the terminator: index 7 gives "item-7" and 6.
            return static_cast<LRESULT>(wcslen(Text));
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(Window, Message, wParam, lParam);
    }
}

int Serve(HINSTANCE Instance) {
    WNDCLASSW ServerClass = {};
    ServerClass.lpfnWndProc = ServerProc;
    ServerClass.hInstance = Instance;
    ServerClass.lpszClassName = SERVER_CLASS;
    if (!RegisterClassW(&ServerClass) ||
        CreateWindowExW(0, SERVER_CLASS, SERVER_CLASS, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL,
                        NULL, Instance, NULL) == NULL) {
        return 2;
    }
    MSG Message;
    // Ends when WM_DESTROY posts the quit message, for which GetMessageW returns 0.
    while (GetMessageW(&Message, NULL, 0, 0)) {
        DispatchMessageW(&Message);
    }
    return 0;
}

// Keeps only the low byte of each unit, which is enough for the ASCII texts used here. The text
// must be terminated.
std::string Narrow(LPCWSTR Text) {
    std::string Result;
    for (; *Text != 0; ++Text) {
        Result += static_cast<char>(*Text);
    }
    return Result;
}

int Ask(HINSTANCE Instance) {
    // Looks once, without waiting, and exits with 2 if no server window exists.
    HWND Server = FindWindowW(SERVER_CLASS, NULL);
    if (Server == NULL) {
        return 2;
    }
    DWORD Start = 0, End = 0;
    LRESULT Packed = SendMessageW(Server, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                                  reinterpret_cast<LPARAM>(&End));
    LRESULT WithoutPointers = SendMessageW(Server, EM_GETSEL, 0, 0);
    device::programs::log_event("ask-selection", {{"start", Start},
                                                  {"end", End},
                                                  {"result", Packed},
                                                  {"without_pointers", WithoutPointers}});

    SCROLLINFO Info = {};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_ALL;
    LRESULT Got = SendMessageW(Server, SBM_GETSCROLLINFO, SB_CTL, reinterpret_cast<LPARAM>(&Info));
    device::programs::log_event("ask-scroll-info", {{"result", Got},
                                                    {"min", Info.nMin},
                                                    {"max", Info.nMax},
                                                    {"page", Info.nPage},
                                                    {"pos", Info.nPos},
                                                    {"track", Info.nTrackPos}});
    // The other fields still hold what the server filled in, so after a successful get it should
    // log -5, 120, 30 and 17.
    Info.nPos = 17;
    LRESULT Set = SendMessageW(Server, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&Info));

    // Zeroed so that Narrow finds a terminator even if nothing is written back.
    WCHAR Item[32] = {};
    LRESULT Length = SendMessageW(Server, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(Item));
    device::programs::log_event("ask-list-text",
                                {{"text", Narrow(Item)}, {"result", Length}, {"set", Set}});

    HWND Edit = CreateWindowExW(0, TEXT("Edit"), TEXT("abcdef"), WS_POPUP, 0, 0, 100, 20, NULL,
                                NULL, Instance, NULL);
    // The start is deliberately greater than the end, to show how the edit reports a reversed
    // range.
    SendMessageW(Edit, EM_SETSEL, 4, 1);
    // Replaces the server's 3 and 8 with a value beyond the six-character text, so a pointer left
    // unwritten shows in the log.
    Start = End = 99;
    Packed = SendMessageW(Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                          reinterpret_cast<LPARAM>(&End));
    device::programs::log_event("ask-edit-selection",
                                {{"start", Start}, {"end", End}, {"result", Packed}});
    DestroyWindow(Edit);

    // Additions to a sorted and an unsorted built-in list of its own, taking turns, with the
    // index each answered; then what each list holds, item by item.
    HWND Sorted = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_POPUP | LBS_SORT, 0, 0, 100, 100,
                                  NULL, NULL, Instance, NULL);
    HWND Unsorted = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_POPUP, 0, 0, 100, 100, NULL,
                                    NULL, Instance, NULL);
    std::string Indices;
    // The first three go to the sorted list and should answer 0, 0 and 2: "a" lands before "b",
    // and "c" after both. "B", the backslash and the dots then show how case and punctuation sort.
    const struct {
        HWND List;
        LPCWSTR Text;
    } Additions[] = {{Sorted, TEXT("b")},   {Sorted, TEXT("a")},   {Sorted, TEXT("c")},
                     {Unsorted, TEXT("b")}, {Unsorted, TEXT("a")}, {Sorted, TEXT("B")},
                     {Sorted, TEXT("\\x")}, {Sorted, TEXT("..")}};
    for (const auto& Addition : Additions) {
        LRESULT Index =
            SendMessageW(Addition.List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Addition.Text));
        Indices += (Indices.empty() ? "" : ",") + std::to_string(Index);
    }
    std::string Items[2];
    // Same order as Items, whose first entry is logged as "sorted".
    HWND Lists[2] = {Sorted, Unsorted};
    for (int List = 0; List < 2; ++List) {
        LRESULT Count = SendMessageW(Lists[List], LB_GETCOUNT, 0, 0);
        for (LRESULT Index = 0; Index < Count; ++Index) {
            WCHAR Text[32] = {};
            SendMessageW(Lists[List], LB_GETTEXT, Index, reinterpret_cast<LPARAM>(Text));
            Items[List] += (Index == 0 ? "" : ",") + Narrow(Text);
        }
        DestroyWindow(Lists[List]);
    }
    device::programs::log_event(
        "ask-list-box", {{"indices", Indices}, {"sorted", Items[0]}, {"unsorted", Items[1]}});
    return 0;
}

} // namespace

// The command line must match a command exactly; anything else exits with 3, apart from the 2 that
// either role returns when it cannot start.
int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPWSTR CommandLine, int) {
    std::u16string Command = CommandLine;
    if (Command == u"serve") {
        return Serve(Instance);
    }
    if (Command == u"ask") {
        return Ask(Instance);
    }
    return 3;
}
