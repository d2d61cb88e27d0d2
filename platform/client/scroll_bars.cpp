// A window's own scroll bars: their range, page and position live in the server, which applies
// the device's rules to every change; a scroll bar control's, asked with SB_CTL, are its own;
// and ScrollWindowEx, which moves a window's contents.
#include "connection.h"
#include "procedure_calls.h"

#include "../protocol/scroll_info.h"

#include <windows.h>

#include <optional>

using device::client::Connection;
using device::client::handle_value;
namespace protocol = device::protocol;

// SB_CTL acts on a scroll bar control, through its messages.
int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL) {
        return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(info)));
    }
    protocol::ScrollInfoRequest request;
    request.window = handle_value(window);
    request.bar = bar;
    request.set = true;
    // The track position is the bar's own: a program cannot set it.
    request.info = {info->fMask, info->nMin, info->nMax, info->nPage, info->nPos, 0};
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
    if (bar == SB_CTL) {
        return SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0
                   ? TRUE
                   : FALSE;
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
    protocol::fill_scroll_info(*info, reply.info);
    return TRUE;
}

namespace {

std::optional<protocol::Rect> rect_of(const RECT* rect) {
    if (rect == nullptr) {
        return std::nullopt;
    }
    return protocol::Rect{
        static_cast<std::int32_t>(rect->left), static_cast<std::int32_t>(rect->top),
        static_cast<std::int32_t>(rect->right), static_cast<std::int32_t>(rect->bottom)};
}

} // namespace

// The device draws nothing, so no update region is filled in; the update rectangle is.
int WINAPI ScrollWindowEx(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect,
                          HRGN, LPRECT updateRect, UINT flags) {
    protocol::ScrollWindowRequest request;
    request.window = handle_value(window);
    request.dx = dx;
    request.dy = dy;
    request.scroll = rect_of(scrollRect);
    request.clip = rect_of(clipRect);
    request.flags = flags;
    auto reply = Connection::current().transact(request);
    if (reply.error != 0) {
        SetLastError(reply.error);
        return 0;
    }
    if (updateRect != nullptr) {
        *updateRect = {reply.update.left, reply.update.top, reply.update.right,
                       reply.update.bottom};
    }
    return reply.region;
}
