// The requests a device program makes of the device server for its process: its end, kernel
// objects, the programs it starts, the shell library's gestures and message boxes, its events
// in the log, and its files. Its windows' requests are in window_requests.h, its dialogs' in
// dialog_requests.h and its menus' in menu_requests.h.
#pragma once

#include "reply_shapes.h"
#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

struct ExitProcessRequest {
    std::int32_t exit_code = 0;
    DEVICE_FIELDS(exit_code)
    using Reply = EmptyReply;
};

// ---- kernel objects ------------------------------------------------------------------------

struct CreateEventRequest {
    bool manual_reset = false;
    bool initial_state = false;
    std::optional<std::u16string> name;
    DEVICE_FIELDS(manual_reset, initial_state, name)
    struct Reply {
        std::uint64_t handle = 0;
        std::uint32_t error = 0; // 183 when a named event already existed
        DEVICE_FIELDS(handle, error)
    };
};

enum class EventFunction : std::uint32_t { Pulse = 1, Reset = 2, Set = 3 };
DEVICE_ENUM_BOUNDS(EventFunction, Pulse, Set)

struct ModifyEventRequest {
    std::uint64_t handle = 0;
    EventFunction function = EventFunction::Set;
    DEVICE_FIELDS(handle, function)
    using Reply = ErrorCodeReply;
};

struct CloseHandleRequest {
    std::uint64_t handle = 0;
    DEVICE_FIELDS(handle)
    using Reply = ErrorCodeReply;
};

// WaitForSingleObject, MsgWaitForMultipleObjectsEx and Sleep. With watch_queue the wait also
// ends when the caller's queue holds a message that wake_mask selects; sent messages are run
// inside the wait and do not end it.
struct WaitRequest {
    std::vector<std::uint64_t> handles;
    std::uint32_t timeout_ms = 0;
    bool watch_queue = false;
    std::uint32_t wake_mask = 0;
    std::uint32_t flags = 0;
    DEVICE_FIELDS(handles, timeout_ms, watch_queue, wake_mask, flags)
    struct Reply {
        std::uint32_t result = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(result, error)
    };
};

// ---- processes -----------------------------------------------------------------------------

struct StartProcessRequest {
    std::u16string path;
    std::optional<std::u16string> parameters;
    std::uint64_t owner_window = 0;
    DEVICE_FIELDS(path, parameters, owner_window)
    struct Reply {
        std::uint32_t error = 0;
        std::int32_t pid = 0;
        DEVICE_FIELDS(error, pid)
    };
};

// ---- the shell library ---------------------------------------------------------------------

struct RecognizeGestureRequest {
    std::uint64_t window = 0;
    std::int32_t x = 0, y = 0; // client pixels of window
    std::uint32_t flags = 0;
    DEVICE_FIELDS(window, x, y, flags)
    struct Reply {
        std::uint32_t result = 0;
        DEVICE_FIELDS(result)
    };
};

struct MessageBoxRequest {
    std::uint64_t owner = 0;
    std::u16string text;
    std::u16string caption;
    std::uint32_t style = 0;
    DEVICE_FIELDS(owner, text, caption, style)
    struct Reply {
        std::int32_t answer = 0;
        DEVICE_FIELDS(answer)
    };
};

// The device's own programs (the shell, the messaging program) record what they do in the
// event log: `details` is a JSON object of the event's fields.
struct ProgramLogRequest {
    std::string event;
    std::string details;
    DEVICE_FIELDS(event, details)
    using Reply = EmptyReply;
};

enum class FileWriteState : std::uint8_t { Writable = 1, ReadOnly = 2, Full = 3, Stalls = 4 };
DEVICE_ENUM_BOUNDS(FileWriteState, Writable, Stalls)

// _wfopen for writing asks how the device's storage takes the file, which the device tool's
// faults can make read-only, full, or stalled at the first write.
struct OpenForWritingRequest {
    std::u16string path;
    DEVICE_FIELDS(path)
    struct Reply {
        FileWriteState state = FileWriteState::Writable;
        DEVICE_FIELDS(state)
    };
};

// Whether a running program or a library loaded by one comes from the file at this device path:
// such a file cannot be deleted, moved or opened for writing.
struct FileInUseRequest {
    std::u16string path;
    DEVICE_FIELDS(path)
    struct Reply {
        bool in_use = false;
        DEVICE_FIELDS(in_use)
    };
};

} // namespace device::protocol
