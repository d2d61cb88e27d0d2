// The test's build of the client library takes this before every file (-include): one request
// more than the device knows, at the end of the list, so that the library, and every program
// built with it, speaks another protocol version than the device.
#pragma once

#include "protocol/reply_shapes.h"
#include "protocol/wire.h"

#include <cstdint>

namespace device::protocol {

struct ExtraRequest {
    std::uint32_t value = 0;
    DEVICE_FIELDS(value)
    using Reply = EmptyReply;
};

} // namespace device::protocol

#define DEVICE_EXTRA_REQUESTS(X) X(Extra, Program)
