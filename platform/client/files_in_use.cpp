// A device file that a running program or a loaded library comes from is in use: the server,
// which knows the device's processes, says which. A detached session has no server and so no
// other programs.
#include "files_in_use.h"

#include "connection.h"

#include "device_file_system.h"

#include <windows.h>

namespace device::programs {

bool file_in_use(std::u16string_view device_path) {
    auto& connection = client::Connection::current();
    return connection.has_server() &&
           connection.transact(protocol::FileInUseRequest{std::u16string(device_path)}).in_use;
}

} // namespace device::programs

namespace device::client {

bool refused_in_use(std::u16string_view device_path) {
    if (!programs::file_in_use(device_path)) {
        return false;
    }
    SetLastError(ERROR_SHARING_VIOLATION);
    return true;
}

} // namespace device::client
