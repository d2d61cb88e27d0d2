// A device program for tests of the list box and scroll bar control messages: it makes an
// unsorted and a sorted list box and a scroll bar control in a window of its own, sends each a
// fixed run of messages, and logs each answer as "probe-answer" (step, answer, and what a step
// read through its pointers); then adds to a sorted list before and after a second instance of
// itself (command line "add-to-shared") adds to it, and ends.
#include "client/device_log.h"

#include <windows.h>

namespace {

// The launched second instance finds the first probe's window by this class name alone, so the
// name has to be the same in both runs.
#define PROBE_CLASS TEXT("ControlProbe")
// Set by the second instance once it has added to the shared list.
#define ADDED_EVENT TEXT("ControlProbeAdded")

// The answer is logged as it came, so a list box failure appears as LB_ERR, which is -1.
void Record(const char* Step, LRESULT Answer) {
    device::programs::log_event("probe-answer", {{"step", Step}, {"answer", Answer}});
}

// SendMessageW returns after the message has been handled, so the text need only live for the
// length of the call. wParam is an insert position or, for a find, the item after which the search
// begins.
LRESULT Send(HWND Window, UINT Message, WPARAM wParam, LPCWSTR Text) {
    return SendMessageW(Window, Message, wParam, reinterpret_cast<LPARAM>(Text));
}

// The steps build on each other, so adding, dropping or moving one changes later answers. The four
// good inserts leave a, b, c, d, and position 9 is past the count of 4, which Win32 answers with
// LB_ERR.
void ListSteps(HWND List, HWND Sorted) {
    Record("insert at the end", Send(List, LB_INSERTSTRING, (WPARAM)-1, TEXT("b")));
    Record("insert first", Send(List, LB_INSERTSTRING, 0, TEXT("a")));
    Record("insert at the count", Send(List, LB_INSERTSTRING, 2, TEXT("d")));
    Record("insert between", Send(List, LB_INSERTSTRING, 2, TEXT("c")));
    Record("insert beyond the count", Send(List, LB_INSERTSTRING, 9, TEXT("x")));
    Record("find a prefix in another case", Send(List, LB_FINDSTRING, (WPARAM)-1, TEXT("B")));
    Record("find the empty prefix after 1", Send(List, LB_FINDSTRING, 1, TEXT("")));
    // The search starts after item 3, the last one, so it has to wrap to the top to reach "a" at
    // 0.
    Record("find going round", Send(List, LB_FINDSTRING, 3, TEXT("a")));
    Record("find nothing", Send(List, LB_FINDSTRING, (WPARAM)-1, TEXT("e")));
    // Without LBS_SORT the text goes to the end, index 4. The next find starts after item 0 and so
    // meets "abc" there, not "a".
    Record("add to an unsorted list", Send(List, LB_ADDSTRING, 0, TEXT("abc")));
    Record("find the next with a prefix", Send(List, LB_FINDSTRING, 0, TEXT("a")));
    Record("find exact in another case", Send(List, LB_FINDSTRINGEXACT, (WPARAM)-1, TEXT("ABC")));
    Record("find exact going round", Send(List, LB_FINDSTRINGEXACT, 4, TEXT("a")));
    Record("find exact, a prefix only", Send(List, LB_FINDSTRINGEXACT, (WPARAM)-1, TEXT("ab")));
    Record("find from beyond the items", Send(List, LB_FINDSTRING, 99, TEXT("d")));
    // Selects "d" at 3. Deleting "b" at 1 moves "d" down to 2, which is why the later delete of
    // index 2 hits the selection. The items left are a, c and abc, so index 7 is out of range and
    // the count is 3.
    Record("select", SendMessageW(List, LB_SETCURSEL, 3, 0));
    Record("delete before the selection", SendMessageW(List, LB_DELETESTRING, 1, 0));
    Record("selection after", SendMessageW(List, LB_GETCURSEL, 0, 0));
    Record("delete the selection", SendMessageW(List, LB_DELETESTRING, 2, 0));
    Record("selection gone", SendMessageW(List, LB_GETCURSEL, 0, 0));
    Record("delete beyond", SendMessageW(List, LB_DELETESTRING, 7, 0));
    Record("count", SendMessageW(List, LB_GETCOUNT, 0, 0));
    Record("top index", SendMessageW(List, LB_GETTOPINDEX, 0, 0));
    Record("sorted add", Send(Sorted, LB_ADDSTRING, 0, TEXT("m")));
    // LB_INSERTSTRING does not sort even with LBS_SORT, so the list is z, m when the next add has
    // to place "n".
    Record("sorted insert, not sorted", Send(Sorted, LB_INSERTSTRING, 0, TEXT("z")));
    Record("sorted add after it", Send(Sorted, LB_ADDSTRING, 0, TEXT("n")));
    Record("sorted find", Send(Sorted, LB_FINDSTRINGEXACT, (WPARAM)-1, TEXT("z")));
}

void ScrollBarSteps(HWND Bar, HWND Plain) {
    // The odd starting values show which fields the call filled in: one it left alone still reads
    // -1, or 99 for the unsigned page.
    SCROLLINFO Info = {sizeof(SCROLLINFO), SIF_ALL, -1, -1, 99, -1, -1};
    BOOL Got = GetScrollInfo(Bar, SB_CTL, &Info);
    device::programs::log_event("probe-answer", {{"step", "a new control's values"},
                                                 {"answer", Got != FALSE},
                                                 {"min", Info.nMin},
                                                 {"max", Info.nMax},
                                                 {"page", Info.nPage},
                                                 {"pos", Info.nPos}});
    Record("set a range", SendMessageW(Bar, SBM_SETRANGE, 0, 100));
    Record("set a position", SendMessageW(Bar, SBM_SETPOS, 30, TRUE));
    Record("get the position", SendMessageW(Bar, SBM_GETPOS, 0, 0));
    // 500 is above the maximum of 100, so the position is held at 100. The range 0 to 50 set after
    // that pulls it down to 50.
    Record("set a position beyond", SendMessageW(Bar, SBM_SETPOS, 500, TRUE));
    Record("get the held position", SendMessageW(Bar, SBM_GETPOS, 0, 0));
    Record("a range that moves it", SendMessageW(Bar, SBM_SETRANGE, 0, 50));
    INT Minimum = -1, Maximum = -1;
    SendMessageW(Bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&Minimum),
                 reinterpret_cast<LPARAM>(&Maximum));
    device::programs::log_event("probe-answer",
                                {{"step", "get the range"}, {"min", Minimum}, {"max", Maximum}});
    // With a page the highest position is max - page + 1, here 50 - 10 + 1 = 41, so the requested
    // 45 is held at 41.
    SCROLLINFO Change = {sizeof(SCROLLINFO), SIF_PAGE | SIF_POS, 0, 0, 10, 45, 0};
    Record("SetScrollInfo SB_CTL", SetScrollInfo(Bar, SB_CTL, &Change, TRUE));
    // The mask asks for the page alone, so the position logged below should still be the -7 put in
    // here.
    SCROLLINFO Page = {sizeof(SCROLLINFO), SIF_PAGE, -7, -7, 0, -7, -7};
    LRESULT Read = SendMessageW(Bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&Page));
    device::programs::log_event("probe-answer", {{"step", "get the page alone"},
                                                 {"answer", Read},
                                                 {"page", Page.nPage},
                                                 {"pos", Page.nPos}});
    // An empty mask requests no value, so the answer itself is what this step tests.
    SCROLLINFO Nothing = {sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    Record("get nothing",
           SendMessageW(Bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&Nothing)));
    SCROLLINFO Plainly = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    Record("GetScrollInfo SB_CTL of a window that is no scroll bar",
           GetScrollInfo(Plain, SB_CTL, &Plainly));
}

// A sorted list that another program adds to while this one waits for it: the additions after
// the wait answer from what the list then holds.
void OtherProgramSteps(HWND Window, HINSTANCE Instance) {
    // AddToShared looks this list up by its control id, 4, so the two must change together.
    HWND Shared = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_SORT, 0,
                                  200, 200, 60, Window, (HMENU)4, Instance, NULL);
    Record("add before another program's", Send(Shared, LB_ADDSTRING, 0, TEXT("m")));
    WCHAR Self[MAX_PATH];
    GetModuleFileNameW(NULL, Self, MAX_PATH);
    // Created before the launch so that a handle is already open when the other instance signals.
    // Otherwise that instance could set the event and close its last handle, and the signal would
    // be lost with it.
    HANDLE Added = CreateEventW(NULL, TRUE, FALSE, ADDED_EVENT);
    SHELLEXECUTEINFO Launch = {};
    Launch.cbSize = sizeof(Launch);
    Launch.lpFile = Self;
    Launch.lpParameters = TEXT("add-to-shared");
    if (ShellExecuteEx(&Launch)) {
        // The wait is bounded, so a second instance that fails to signal delays the run by ten
        // seconds but does not hang it.
        WaitForSingleObject(Added, 10000);
    }
    CloseHandle(Added);
    // With "a" and "m" already there, "z" sorts last at index 2, and the count becomes 3.
    Record("add after another program's", Send(Shared, LB_ADDSTRING, 0, TEXT("z")));
    Record("count after both", SendMessageW(Shared, LB_GETCOUNT, 0, 0));
}

// The other program: adds "a" to the first probe's shared list.
int AddToShared() {
    HWND Window = FindWindowW(PROBE_CLASS, NULL);
    HWND Shared = Window != NULL ? GetDlgItem(Window, 4) : NULL;
    if (Shared == NULL) {
        // Leaves without signalling, so the first probe waits out its full timeout.
        return 3;
    }
    Send(Shared, LB_ADDSTRING, 0, TEXT("a"));
    // Opens the first probe's event by name if it exists. It is set after the add has returned, so
    // the waiter finds "a" already in the list.
    HANDLE Added = CreateEventW(NULL, TRUE, FALSE, ADDED_EVENT);
    SetEvent(Added);
    CloseHandle(Added);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPWSTR CommandLine, int) {
    // Checked before any window is made: the second instance must neither create a window of the
    // class it searches for nor launch a further copy.
    if (CommandLine != NULL && wcscmp(CommandLine, TEXT("add-to-shared")) == 0) {
        return AddToShared();
    }
    WNDCLASSW Probe = {};
    Probe.lpfnWndProc = DefWindowProcW;
    Probe.hInstance = Instance;
    Probe.lpszClassName = PROBE_CLASS;
    if (!RegisterClassW(&Probe)) {
        return 1;
    }
    HWND Window = CreateWindowExW(0, PROBE_CLASS, TEXT("Control Probe"), WS_POPUP | WS_VISIBLE, 0,
                                  26, 240, 268, NULL, NULL, Instance, NULL);
    HWND List = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0,
                                0, 200, 100, Window, (HMENU)1, Instance, NULL);
    HWND Sorted = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_SORT, 0,
                                  100, 200, 100, Window, (HMENU)2, Instance, NULL);
    HWND Bar = CreateWindowExW(0, TEXT("ScrollBar"), TEXT(""), WS_CHILD | WS_VISIBLE | SBS_VERT,
                               220, 0, 13, 200, Window, (HMENU)3, Instance, NULL);
    // Exit codes tell the failures apart: 1 for the class, 2 for a window, 3 for a shared list
    // that was not found.
    if (Window == NULL || List == NULL || Sorted == NULL || Bar == NULL) {
        return 2;
    }
    ListSteps(List, Sorted);
    // The probe's own window serves as the one that is no scroll bar.
    ScrollBarSteps(Bar, Window);
    OtherProgramSteps(Window, Instance);
    // Destroys the child controls too, including the shared list, so this must come after the last
    // step.
    DestroyWindow(Window);
    return 0;
}
