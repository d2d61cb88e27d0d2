// The shell library: the gesture recogniser.
#include "connection.h"
#include "procedure_calls.h"

#include <aygshell.h>

using device::client::Connection;
namespace protocol = device::protocol;

// The server does the recognising, from the window, the pen-down point and the flags. A zero
// result alone does not tell a refused structure from the server's own zero; the refusal also sets
// the last error.
DWORD WINAPI SHRecognizeGesture(SHRGINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(SHRGINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    protocol::RecognizeGestureRequest request{
        device::client::handle_value(info->hwndClient), static_cast<std::int32_t>(info->ptDown.x),
        static_cast<std::int32_t>(info->ptDown.y), info->dwFlags};
    return Connection::current().transact(request).result;
}
