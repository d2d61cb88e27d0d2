// Failures the device tool asked for, counted down as they happen: how many more menu bars fail
// to be made, and how many more files opened for writing fail, and how.
#pragma once

#include "../../protocol/protocol.h"

#include <cstdint>

namespace device::server {

struct DeviceFaults {
    std::uint32_t failing_menu_bars = 0;
    std::uint32_t failing_file_writes = 0;
    protocol::FileWriteState file_write_failure = protocol::FileWriteState::Writable;
};

} // namespace device::server
