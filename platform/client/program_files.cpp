/*
 * Builds the device's file layout from the root that the session holds.
 */
#include "connection.h"

#include "../common/device_files.h"
#include "device_file_system.h"

namespace device::programs {

DeviceLayout device_layout() {
    return DeviceLayout{client::Connection::current().session().root};
}

} // namespace device::programs
