// The replies that many requests share: that the request is done, or done but for an error.
#pragma once

#include "wire.h"

#include <cstdint>
#include <string>

namespace device::protocol {

// The request is done and nothing comes back but that.
struct EmptyReply {
    DEVICE_FIELDS()
};

// The device's error number the request failed with (a program's last error), or 0.
struct ErrorCodeReply {
    std::uint32_t error = 0;
    DEVICE_FIELDS(error)
};

// Why the device did not do what the device tool asked, for a person to read; empty when it did.
struct ErrorTextReply {
    std::string error;
    DEVICE_FIELDS(error)
};

} // namespace device::protocol
