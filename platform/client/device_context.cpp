// The screen's device context. The device draws nothing, so a context is only the screen's
// handle, and it answers its size and density.
#include "connection.h"

#include <windows.h>

using device::client::Connection;

namespace {

// The one context there is: the screen's. Any non-null value would do.
HDC screen_context() {
    return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(1));
}

} // namespace

HDC WINAPI GetDC(HWND) {
    return screen_context();
}

int WINAPI ReleaseDC(HWND, HDC context) {
    return context == screen_context() ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC context, int index) {
    if (context != screen_context()) {
        return 0;
    }
    auto screen = Connection::current().transact(device::protocol::ScreenInfoRequest{});
    switch (index) {
        case HORZRES:
            return screen.width;
        case VERTRES:
            return screen.height;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return screen.dpi;
        default:
            return 0;
    }
}
