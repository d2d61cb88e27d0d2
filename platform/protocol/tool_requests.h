// The requests only the device tool sends, but for its input (input_requests.h): its queries,
// its waits, the screen, and its commands to the device.
#pragma once

#include "device_state.h"
#include "reply_shapes.h"
#include "tool_waits.h"
#include "window_snapshot.h"
#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// ---- the device tool -----------------------------------------------------------------------
// Queries and commands that only the device tool sends. Text answers are JSON documents whose
// fields docs/device-tool.md lists.

enum class QueryTopic : std::uint8_t {
    Status = 1,
    Processes = 2,
    Objects = 3,
    Windows = 4,
    Log = 5
};
DEVICE_ENUM_BOUNDS(QueryTopic, Status, Log)

// The log answers with the entries after after_sequence, one JSON object a line, at most
// log_page_entries of them; the whole history is in the device's event log file.
inline constexpr std::size_t log_page_entries = 1000;
// A reply fills the part of the topic asked about and leaves the others empty.
struct QueryRequest {
    QueryTopic what = QueryTopic::Status;
    std::uint64_t after_sequence = 0;
    DEVICE_FIELDS(what, after_sequence)
    struct Reply {
        std::optional<DeviceStatus> status;
        std::vector<ProcessSnapshot> processes;   // by pid
        std::vector<NamedObjectSnapshot> objects; // the named events
        std::vector<WindowSnapshot> windows;      // the top-level windows, topmost first
        std::string log;                          // the entries, one line of JSON each
        DEVICE_FIELDS(status, processes, objects, windows, log)
    };
};

struct SignalEventRequest {
    std::u16string name;
    DEVICE_FIELDS(name)
    using Reply = ErrorCodeReply;
};

// The screen as the device tool draws it: the display, every top-level window from the
// bottom of the stack to the top, and the tap-and-hold being recognised. `fingerprint` stands
// for all of it; a request with `changed_from` set to a fingerprint is answered once the screen
// differs from it, or with the screen as it is after `timeout_ms`.
struct DisplaySnapshot {
    std::int32_t width = 0, height = 0, dpi = 0;
    std::int32_t taskbar_height = 0, menu_bar_height = 0;
    bool landscape = false;
    DEVICE_FIELDS(width, height, dpi, taskbar_height, menu_bar_height, landscape)
};

struct GestureSnapshot {
    std::int32_t x = 0, y = 0;     // where the stylus went down, in screen pixels
    std::int64_t down_time_ms = 0; // when, since the device started
    std::uint32_t delay_ms = 0;    // how long it must stay for a tap-and-hold
    DEVICE_FIELDS(x, y, down_time_ms, delay_ms)
};

// Where the stylus touches the screen while it is down, in screen pixels.
struct StylusSnapshot {
    std::int32_t x = 0, y = 0;
    DEVICE_FIELDS(x, y)
};

struct ScreenRequest {
    std::uint64_t changed_from = 0; // 0: the screen now
    std::uint32_t timeout_ms = 0;
    DEVICE_FIELDS(changed_from, timeout_ms)
    struct Reply {
        std::uint64_t fingerprint = 0; // never 0
        std::int64_t time_ms = 0;      // the device's time of this screen, since it started
        DisplaySnapshot display;
        std::vector<WindowSnapshot> windows;
        std::optional<GestureSnapshot> gesture;
        std::optional<StylusSnapshot> stylus;
        DEVICE_FIELDS(fingerprint, time_ms, display, windows, gesture, stylus)
    };
};

struct ToolSendRequest {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    DEVICE_FIELDS(window, message, wparam, lparam)
    struct Reply {
        std::int64_t result = 0;
        std::string error;
        DEVICE_FIELDS(result, error)
    };
};

enum class ShellCommand : std::uint8_t { Stop = 1, Start = 2, RestartTaskbar = 3 };
DEVICE_ENUM_BOUNDS(ShellCommand, Stop, RestartTaskbar)

struct ShellCommandRequest {
    ShellCommand command = ShellCommand::Stop;
    DEVICE_FIELDS(command)
    using Reply = ErrorTextReply;
};

// The device tool ends a process as TerminateProcess does: no message reaches it, its windows
// are destroyed as for any process that ends, and it ends with `exit_code`.
struct ToolTerminateRequest {
    std::int32_t pid = 0;
    std::int32_t exit_code = 1;
    DEVICE_FIELDS(pid, exit_code)
    using Reply = ErrorTextReply;
};

enum class Fault : std::uint8_t { MenuBar = 1, ReadOnly = 2, DiskFull = 3, StallWrite = 4 };
DEVICE_ENUM_BOUNDS(Fault, MenuBar, StallWrite)

// Makes the device fail on purpose, as a device short of resources would: the next `count`
// menu bars (Fault::MenuBar) cannot be made; the next `count` files opened for writing cannot be
// created (ReadOnly), find the storage full (DiskFull), or stop for good at their first write
// (StallWrite), so that a program can be killed in the middle of writing a file.
struct ToolFaultRequest {
    Fault what = Fault::MenuBar;
    std::uint32_t count = 1;
    DEVICE_FIELDS(what, count)
    using Reply = ErrorTextReply;
};

struct ShutdownRequest {
    DEVICE_FIELDS()
    using Reply = EmptyReply;
};

// The soft reset: every program ends at once, as on a power cycle (no message reaches any),
// the device's files stay, and the shell starts again. Answered once the new shell runs.
struct RebootRequest {
    DEVICE_FIELDS()
    using Reply = ErrorTextReply;
};

} // namespace device::protocol
