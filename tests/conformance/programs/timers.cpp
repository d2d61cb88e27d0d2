// Timers: a window's timer told to its procedure and a thread timer told to its timer
// procedure, both through the program's own message loop; a timer due many times over told
// once; setting a timer again, killing one twice, and a timer on a window that is gone.
#include "report.h"

#define WINDOW_TIMER 5
#define WINDOW_TIMER_TICKS 3
#define THREAD_TIMER_TICKS 2

static int WindowTicks;
static WPARAM WindowTickId;
static LPARAM WindowTickParameter;
static int ThreadTicks;
static UINT_PTR ThreadTimer;
static BOOL ThreadTickIdMatches = TRUE;
static BOOL ThreadTickMessage = TRUE;

static LRESULT CALLBACK TimedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        ++WindowTicks;
        WindowTickId = wParam;
        WindowTickParameter = lParam;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static void CALLBACK ThreadTimerProc(HWND window, UINT message, UINT_PTR id, DWORD) {
    ++ThreadTicks;
    ThreadTickIdMatches = ThreadTickIdMatches && id == ThreadTimer && window == NULL;
    ThreadTickMessage = ThreadTickMessage && message == WM_TIMER;
}

// The program's message loop until both timers have ticked as often as asked.
static void RunUntilTicked(void) {
    MSG message;
    while ((WindowTicks < WINDOW_TIMER_TICKS || ThreadTicks < THREAD_TIMER_TICKS) &&
           GetMessageW(&message, NULL, 0, 0)) {
        DispatchMessageW(&message);
    }
}

// How many WM_TIMER messages wait for the window now, taking them.
static LONG TimerMessagesWaiting(HWND window) {
    MSG message;
    LONG count = 0;
    while (PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        ++count;
    }
    return count;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    WNDCLASSW windowClass = {};
    HWND window;
    HWND gone;
    if (!OpenReport(commandLine)) {
        return 1;
    }
    windowClass.lpfnWndProc = TimedProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = TEXT("ConformanceTimed");
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, TEXT("ConformanceTimed"), TEXT("Timers"), WS_POPUP, 0, 0, 100, 100,
                             NULL, NULL, instance, NULL);
    ReportNumber(TEXT("timers.set_window"), (LONG)SetTimer(window, WINDOW_TIMER, 20, NULL));
    ReportNumber(TEXT("timers.set_window_again"), (LONG)SetTimer(window, WINDOW_TIMER, 20, NULL));
    ThreadTimer = SetTimer(NULL, 0, 30, ThreadTimerProc);
    ReportNumber(TEXT("timers.set_thread"), ThreadTimer != 0);
    RunUntilTicked();
    ReportNumber(TEXT("timers.window_id"), (LONG)WindowTickId);
    ReportNumber(TEXT("timers.window_parameter"), (LONG)WindowTickParameter);
    ReportNumber(TEXT("timers.thread_id_matches"), ThreadTickIdMatches);
    ReportNumber(TEXT("timers.thread_message"), ThreadTickMessage);
    SetLastError(0);
    ReportCall(TEXT("timers.kill_thread"), KillTimer(NULL, ThreadTimer));

    // Due many times over while the program sleeps: one WM_TIMER, then not due again at once.
    SetTimer(window, WINDOW_TIMER, 200, NULL);
    TimerMessagesWaiting(window);
    Sleep(450);
    ReportNumber(TEXT("timers.due_many_times"), TimerMessagesWaiting(window));
    SetLastError(0);
    ReportCall(TEXT("timers.kill_window"), KillTimer(window, WINDOW_TIMER));
    SetLastError(0);
    ReportCall(TEXT("timers.kill_again"), KillTimer(window, WINDOW_TIMER));
    SetTimer(window, 6, 10, NULL);
    Sleep(30);
    KillTimer(window, 6);
    ReportNumber(TEXT("timers.none_after_kill"), TimerMessagesWaiting(window));

    gone = CreateWindowExW(0, TEXT("ConformanceTimed"), TEXT("Gone"), WS_POPUP, 0, 0, 10, 10, NULL,
                           NULL, instance, NULL);
    DestroyWindow(gone);
    ReportNumber(TEXT("timers.set_on_gone_window"), (LONG)SetTimer(gone, 1, 10, NULL));
    DestroyWindow(window);
    CloseReport();
    return 0;
}
