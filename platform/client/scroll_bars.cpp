// A window's own scroll bars: their range, page and position live in the server, which applies
// the device's rules to every change.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
using device::client::handle_value;
namespace protocol = device::protocol;

int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL) {
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    protocol::ScrollInfoRequest request;
    request.window = handle_value(window);
    request.bar = bar;
    request.set = true;
    request.info = {info->fMask, info->nMin, info->nMax, info->nPage, info->nPos, info->nTrackPos};
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
        return 0;
    }
    return reply.info.position;
}

BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    protocol::ScrollInfoRequest request;
    request.window = handle_value(window);
    request.bar = bar;
    request.info.mask = info->fMask;
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    // Only the values the mask asks for are filled in.
    if (info->fMask & SIF_RANGE) {
        info->nMin = reply.info.minimum;
        info->nMax = reply.info.maximum;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = reply.info.page;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = reply.info.position;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = reply.info.track_position;
    }
    return TRUE;
}
