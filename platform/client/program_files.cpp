#include "connection.h"

#include "../common/device_files.h"
#include "../programs/device_file_system.h"

namespace device::programs {

std::filesystem::path file_system_root() {
    return DeviceLayout{client::Connection::current().session().root}.file_system();
}

} // namespace device::programs
