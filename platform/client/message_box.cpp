// The modal message box: the caller waits, still running the messages sent to it, until the box
// is answered.
#include "connection.h"
#include "procedure_calls.h"

#include <windows.h>

using device::client::Connection;
namespace protocol = device::protocol;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    protocol::MessageBoxRequest request;
    request.owner = device::client::handle_value(owner);
    request.text = text != nullptr ? text : u"";
    request.caption = caption != nullptr ? caption : u"Error";
    request.style = type;
    return Connection::current().transact(request).answer;
}
