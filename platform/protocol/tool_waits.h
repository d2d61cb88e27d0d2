// The device tool's waits for the device: for a process to end, a top-level window to show, an
// entry in the event log, a named object, or the device to be idle. Each is answered once what
// it waits for holds, with what it found, or after timeout_ms with `error` saying why not.
#pragma once

#include "device_state.h"
#include "window_snapshot.h"
#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace device::protocol {

struct WaitForExitRequest {
    std::int32_t pid = 0;
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(pid, timeout_ms)
    struct Reply {
        std::optional<ProcessSnapshot> process; // the process, once it has ended
        std::string error;
        DEVICE_FIELDS(process, error)
    };
};

// The topmost top-level window whose text is `class_or_text` or, failing that, whose class is
// (in any case).
struct WaitForWindowRequest {
    std::u16string class_or_text;
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(class_or_text, timeout_ms)
    struct Reply {
        std::optional<WindowSnapshot> window;
        std::string error;
        DEVICE_FIELDS(window, error)
    };
};

// The first entry after after_sequence with the event's name ("*": any) and, unless
// `field_filter` is empty, a field "key" or "key=value".
struct WaitForLogRequest {
    std::string event;
    std::string field_filter;
    std::uint64_t after_sequence = 0;
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(event, field_filter, after_sequence, timeout_ms)
    struct Reply {
        std::optional<std::string> entry; // the log's line of JSON
        std::string error;
        DEVICE_FIELDS(entry, error)
    };
};

// The named object, once it exists and, unless `field_filter` is empty, its fields (by the names
// devsim objects --json prints) match "key" or "key=value".
struct WaitForObjectRequest {
    std::u16string name;
    std::string field_filter;
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(name, field_filter, timeout_ms)
    struct Reply {
        std::optional<NamedObjectSnapshot> object;
        std::string error;
        DEVICE_FIELDS(object, error)
    };
};

// Every device program waits for input with nothing queued for it (see device_is_idle).
struct WaitForIdleRequest {
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(timeout_ms)
    struct Reply {
        bool idle = false;
        std::string error;
        DEVICE_FIELDS(idle, error)
    };
};

} // namespace device::protocol
