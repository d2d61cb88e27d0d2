// Named events and waits: creating and opening by name, auto and manual reset, pulses, time-outs,
// waits that also watch the message queue, and closed handles.
#include "report.h"

#define EVENT_NAME TEXT("ConformanceEvent")

static LRESULT CALLBACK QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

static void ReportQueueWaits(HANDLE event) {
    WNDCLASSW windowClass = {};
    HWND window;
    MSG message;
    windowClass.lpfnWndProc = QuietProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = TEXT("ConformanceQuiet");
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, TEXT("ConformanceQuiet"), TEXT("Quiet"), WS_POPUP, 0, 0, 10, 10,
                             NULL, NULL, windowClass.hInstance, NULL);
    // Leaves the queue as the only thing that could end the first wait; with nothing in it, the
    // zero time-out gives WAIT_TIMEOUT, 258.
    ResetEvent(event);
    ReportNumber(TEXT("waits.queue_empty"),
                 (LONG)MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0));
    PostMessageW(window, WM_USER + 1, 0, 0);
    // Input in the queue is reported as the number of handles, here 1; a signaled event gives its
    // index, 0.
    ReportNumber(TEXT("waits.queue_posted"),
                 (LONG)MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0));
    SetEvent(event);
    ReportNumber(TEXT("waits.queue_and_event"),
                 (LONG)MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0));
    // Takes the posted message out, so that none is left for a window about to be destroyed.
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    HANDLE event;
    HANDLE again;
    HANDLE manual;
    if (!OpenReport(commandLine)) {
        return 1;
    }
    // A mark: if 1234 is reported, the call left the last error as it was.
    SetLastError(1234);
    event = CreateEventW(NULL, FALSE, FALSE, EVENT_NAME);
    ReportCallAndError(TEXT("events.create_named"), event != NULL);
    SetLastError(1234);
    // The event exists already, so manual reset and the signaled start asked for here are ignored:
    // the next wait times out with 258.
    again = CreateEventW(NULL, TRUE, TRUE, EVENT_NAME);
    ReportCallAndError(TEXT("events.create_existing"), again != NULL && again != event);
    ReportNumber(TEXT("events.existing_keeps_state"), (LONG)WaitForSingleObject(again, 0));
    ReportNumber(TEXT("events.auto_unset"), (LONG)WaitForSingleObject(event, 0));
    ReportCall(TEXT("events.set"), SetEvent(event));
    // Both handles name one event: set through one, it ends a wait on the other with 0. That wait
    // uses up the signal, so the following one times out.
    ReportNumber(TEXT("events.auto_set_other_handle"), (LONG)WaitForSingleObject(again, 0));
    ReportNumber(TEXT("events.auto_after_wait"), (LONG)WaitForSingleObject(event, 0));
    ReportCall(TEXT("events.modify_set"), EventModify(event, EVENT_SET));
    ReportNumber(TEXT("events.modify_set_wait"), (LONG)WaitForSingleObject(event, 0));
    ReportNumber(TEXT("events.timeout"), (LONG)WaitForSingleObject(event, 20));

    manual = CreateEventW(NULL, TRUE, FALSE, NULL);
    ReportCallAndError(TEXT("events.create_unnamed"), manual != NULL);
    SetEvent(manual);
    ReportNumber(TEXT("events.manual_first"), (LONG)WaitForSingleObject(manual, 0));
    // A manual-reset event stays signaled after a wait, until ResetEvent.
    ReportNumber(TEXT("events.manual_stays"), (LONG)WaitForSingleObject(manual, 0));
    ResetEvent(manual);
    ReportNumber(TEXT("events.manual_reset"), (LONG)WaitForSingleObject(manual, 0));
    ReportCall(TEXT("events.pulse"), PulseEvent(manual));
    // A pulse releases those waiting at that moment and resets the event. Nobody waits here, so it
    // leaves no trace and this wait times out.
    ReportNumber(TEXT("events.pulse_no_waiter"), (LONG)WaitForSingleObject(manual, 0));

    ReportQueueWaits(manual);

    ReportCall(TEXT("events.close"), CloseHandle(manual));
    SetLastError(0);
    // The variable still holds the closed handle's number. No handle may be opened between these
    // calls, since it could be given the same number and be closed instead.
    ReportCall(TEXT("events.close_again"), CloseHandle(manual));
    SetLastError(0);
    ReportCall(TEXT("events.wait_closed"), (LONG)WaitForSingleObject(manual, 0));
    CloseHandle(again);
    CloseHandle(event);
    CloseReport();
    return 0;
}
