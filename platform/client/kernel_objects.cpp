// Events, handles and waits. The objects live in the device server; a handle is the server's
// number for the object in this process.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
using device::client::handle_value;
namespace protocol = device::protocol;

namespace {

HANDLE handle_of(std::uint64_t value) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// Sets the last error only when the server reports one, so a successful wait leaves the caller's
// earlier value alone.
DWORD wait(protocol::WaitRequest request) {
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
    }
    return reply.result;
}

} // namespace

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCWSTR name) {
    protocol::CreateEventRequest request;
    request.manual_reset = manualReset != FALSE;
    request.initial_state = initialState != FALSE;
    if (name != nullptr) {
        request.name = std::u16string(name);
    }
    auto reply = Connection::current().transact(request);
    // Set even when it is zero, which clears an older error, so the caller can test the last error
    // after a valid handle too.
    SetLastError(reply.error);
    return handle_of(reply.handle);
}

BOOL WINAPI EventModify(HANDLE event, DWORD function) {
    // The operations are consecutive numbers with EVENT_RESET between these two, so the range test
    // also keeps the cast below to known values.
    if (function < EVENT_PULSE || function > EVENT_SET) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto reply = Connection::current().transact(protocol::ModifyEventRequest{
        handle_value(event), static_cast<protocol::EventFunction>(function)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetEvent(HANDLE event) {
    return EventModify(event, EVENT_SET);
}
BOOL WINAPI ResetEvent(HANDLE event) {
    return EventModify(event, EVENT_RESET);
}
BOOL WINAPI PulseEvent(HANDLE event) {
    return EventModify(event, EVENT_PULSE);
}

BOOL WINAPI CloseHandle(HANDLE object) {
    // Files are tried first because they are held in this process; a handle closed here is not
    // sent to the server. Any other number is the server's to close or refuse.
    if (Connection::current().open_files().close(handle_value(object))) {
        return TRUE;
    }
    auto reply = Connection::current().transact(protocol::CloseHandleRequest{handle_value(object)});
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    protocol::WaitRequest request;
    request.handles = {handle_value(object)};
    request.timeout_ms = milliseconds;
    return wait(std::move(request));
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                         DWORD wakeMask, DWORD flags) {
    // Checked before the array is read. A count of zero is allowed, even with a null array: the
    // wait is then for the message queue or the timeout alone.
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    protocol::WaitRequest request;
    for (DWORD index = 0; index < count; ++index) {
        request.handles.push_back(handle_value(handles[index]));
    }
    request.timeout_ms = milliseconds;
    request.watch_queue = true;
    request.wake_mask = wakeMask;
    request.flags = flags;
    return wait(std::move(request));
}

// A wait on no handles, so the time running out is what ends it. The result has no use here and is
// dropped.
void WINAPI Sleep(DWORD milliseconds) {
    protocol::WaitRequest request;
    request.timeout_ms = milliseconds;
    wait(std::move(request));
}
