// The requests a device program makes for its windows: creating and finding them, their
// values, their messages, list boxes, their relations, focus and place, and their scroll bars.
#pragma once

#include "calls.h"
#include "messages.h"
#include "rect.h"
#include "reply_shapes.h"
#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// ---- windows -------------------------------------------------------------------------------

struct RegisterClassRequest {
    std::u16string class_name;
    std::uint64_t procedure = 0;
    std::uint32_t style = 0;
    DEVICE_FIELDS(class_name, procedure, style)
    struct Reply {
        std::uint16_t atom = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(atom, error)
    };
};

struct CreateWindowRequest {
    std::uint32_t ex_style = 0;
    std::u16string class_name;
    std::u16string text;
    std::uint32_t style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint64_t parent = 0;
    std::uint64_t id = 0;
    DEVICE_FIELDS(ex_style, class_name, text, style, x, y, width, height, parent, id)
    struct Reply {
        std::uint64_t window = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(window, error)
    };
};

struct DestroyWindowRequest {
    std::uint64_t window = 0;
    DEVICE_FIELDS(window)
    using Reply = ErrorCodeReply;
};

struct FindWindowRequest {
    std::optional<std::u16string> class_name;
    std::optional<std::u16string> text;
    DEVICE_FIELDS(class_name, text)
    struct Reply {
        std::uint64_t window = 0;
        DEVICE_FIELDS(window)
    };
};

struct GetWindowLongRequest {
    std::uint64_t window = 0;
    std::int32_t index = 0;
    DEVICE_FIELDS(window, index)
    struct Reply {
        std::int64_t value = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(value, error)
    };
};

struct SetWindowLongRequest {
    std::uint64_t window = 0;
    std::int32_t index = 0;
    std::int64_t value = 0;
    DEVICE_FIELDS(window, index, value)
    struct Reply {
        std::int64_t previous = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(previous, error)
    };
};

struct WindowInfoRequest {
    std::uint64_t window = 0;
    DEVICE_FIELDS(window)
    struct Reply {
        bool exists = false;
        Rect window_rect; // screen pixels
        Rect client_rect; // client pixels: left and top are 0
        std::uint32_t style = 0;
        DEVICE_FIELDS(exists, window_rect, client_rect, style)
    };
};

struct ShowWindowRequest {
    std::uint64_t window = 0;
    std::int32_t command = 0;
    DEVICE_FIELDS(window, command)
    struct Reply {
        bool was_visible = false;
        std::uint32_t error = 0;
        DEVICE_FIELDS(was_visible, error)
    };
};

// SendMessageW and DispatchMessageW: runs the window's current procedure.
struct SendMessageRequest {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    MessageData data;
    DEVICE_FIELDS(window, message, wparam, lparam, data)
    using Reply = ProcedureOutcome;
};

// CallWindowProcW with a procedure value (an address of the caller's or a token).
struct CallProcedureRequest {
    std::uint64_t procedure = 0;
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    MessageData data;
    DEVICE_FIELDS(procedure, window, message, wparam, lparam, data)
    using Reply = ProcedureOutcome;
};

// DefWindowProcW: the platform's default handling, in the server.
struct DefaultProcedureRequest {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    MessageData data;
    DEVICE_FIELDS(window, message, wparam, lparam, data)
    struct Reply {
        std::int64_t result = 0;
        MessageData data;
        DEVICE_FIELDS(result, data)
    };
};

struct PostMessageRequest {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    DEVICE_FIELDS(window, message, wparam, lparam)
    using Reply = ErrorCodeReply;
};

// GetMessageW (wait) and PeekMessageW (no wait).
struct GetMessageRequest {
    std::uint64_t window = 0;
    std::uint32_t filter_min = 0;
    std::uint32_t filter_max = 0;
    bool remove = true;
    bool wait = true;
    DEVICE_FIELDS(window, filter_min, filter_max, remove, wait)
    struct Reply {
        bool has_message = false;
        MessageRecord message;
        DEVICE_FIELDS(has_message, message)
    };
};

// SetTimer, and KillTimer with `kill`: the timer (window, id) of the caller; a thread timer
// (window 0) set with id 0 gets a new id. The interval is in milliseconds, the procedure the
// caller's TIMERPROC or 0.
struct TimerRequest {
    std::uint64_t window = 0;
    std::uint64_t id = 0;
    std::uint32_t interval = 0;
    std::int64_t procedure = 0;
    bool kill = false;
    DEVICE_FIELDS(window, id, interval, procedure, kill)
    struct Reply {
        std::uint64_t id = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(id, error)
    };
};

struct PostQuitRequest {
    std::int32_t exit_code = 0;
    DEVICE_FIELDS(exit_code)
    using Reply = EmptyReply;
};

struct SetCaptureRequest {
    std::uint64_t window = 0; // 0 releases the capture
    DEVICE_FIELDS(window)
    struct Reply {
        std::uint64_t previous = 0;
        DEVICE_FIELDS(previous)
    };
};

struct ScreenInfoRequest {
    DEVICE_FIELDS()
    struct Reply {
        std::int32_t width = 0, height = 0, dpi = 0;
        std::int32_t taskbar_height = 0, menu_bar_height = 0;
        DEVICE_FIELDS(width, height, dpi, taskbar_height, menu_bar_height)
    };
};

// ---- list boxes ----------------------------------------------------------------------------

// The client library answers a run of LB_ADDSTRING to a list box of the program's own itself and
// sends the texts on in one request before any other. It starts from what the list holds.
struct ListBoxContentsRequest {
    std::uint64_t window = 0;
    DEVICE_FIELDS(window)
    struct Reply {
        // The caller's own window, run by the platform's list box with nothing in front of it.
        bool batchable = false;
        bool sorted = false; // LBS_SORT
        std::vector<std::u16string> items;
        std::uint64_t room = 0; // the characters the list may still take
        // Counts the changes of the list's items: each message that changed them, each batch.
        std::uint64_t revision = 0;
        DEVICE_FIELDS(batchable, sorted, items, room, revision)
    };
};

// The texts of a run of LB_ADDSTRING, added in order as each message would have added it. The
// client sends it without waiting for its reply, which it reads before its next request's.
struct ListBoxAddRequest {
    std::uint64_t window = 0;
    std::vector<std::u16string> texts;
    std::uint64_t revision = 0; // the revision of the list the client's copy is of
    DEVICE_FIELDS(window, texts, revision)
    struct Reply {
        // The list was at that revision: the client's copy, with the texts, is what it holds.
        bool in_step = false;
        DEVICE_FIELDS(in_step)
    };
};

enum class WindowRelation : std::uint8_t {
    Parent = 1,
    DialogItem = 2,
    Focus = 3,
    Foreground = 4,
    MenuBar = 5,
    Active = 6 // the foreground window when it is one of the caller's, else none
};
DEVICE_ENUM_BOUNDS(WindowRelation, Parent, Active)

// GetParent, GetDlgItem (with id), GetFocus, GetForegroundWindow, SHFindMenuBar and
// GetActiveWindow.
struct RelatedWindowRequest {
    std::uint64_t window = 0;
    WindowRelation relation = WindowRelation::Parent;
    std::uint32_t id = 0;
    DEVICE_FIELDS(window, relation, id)
    struct Reply {
        std::uint64_t window = 0;
        DEVICE_FIELDS(window)
    };
};

struct EnableWindowRequest {
    std::uint64_t window = 0;
    bool enable = true;
    DEVICE_FIELDS(window, enable)
    struct Reply {
        bool was_disabled = false;
        std::uint32_t error = 0;
        DEVICE_FIELDS(was_disabled, error)
    };
};

struct SetFocusRequest {
    std::uint64_t window = 0; // 0 takes the focus away
    DEVICE_FIELDS(window)
    struct Reply {
        std::uint64_t previous = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(previous, error)
    };
};

struct SetForegroundRequest {
    std::uint64_t window = 0;
    DEVICE_FIELDS(window)
    using Reply = ErrorCodeReply;
};

// MoveWindow and SetWindowPos: a place in the parent's client pixels (screen pixels for a
// top-level window).
struct MoveWindowRequest {
    std::uint64_t window = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool move = true;
    bool resize = true;
    bool to_top = false;
    DEVICE_FIELDS(window, x, y, width, height, move, resize, to_top)
    using Reply = ErrorCodeReply;
};

struct ScrollInfo {
    std::uint32_t mask = 0; // SIF_ flags: which of the values below are given or wanted
    std::int32_t minimum = 0, maximum = 0;
    std::uint32_t page = 0;
    std::int32_t position = 0, track_position = 0;
    DEVICE_FIELDS(mask, minimum, maximum, page, position, track_position)
};

// SetScrollInfo (set) and GetScrollInfo of a window's own vertical bar.
struct ScrollInfoRequest {
    std::uint64_t window = 0;
    std::int32_t bar = 1;
    bool set = false;
    ScrollInfo info;
    DEVICE_FIELDS(window, bar, set, info)
    struct Reply {
        ScrollInfo info; // the bar's values after the change
        bool visible = false;
        std::uint32_t error = 0;
        DEVICE_FIELDS(info, visible, error)
    };
};

// ScrollWindowEx: the client area's contents move by dx, dy; with SW_SCROLLCHILDREN the children
// that meet the scroll rectangle (all of them without one) move too, each told with WM_MOVE.
struct ScrollWindowRequest {
    std::uint64_t window = 0;
    std::int32_t dx = 0, dy = 0;
    std::optional<Rect> scroll; // in client pixels; none: the whole client area
    std::optional<Rect> clip;
    std::uint32_t flags = 0; // SW_ flags
    DEVICE_FIELDS(window, dx, dy, scroll, clip, flags)
    struct Reply {
        std::int32_t region = 0; // NULLREGION or SIMPLEREGION; 0 on failure
        Rect update;             // what the move uncovered, in client pixels
        std::uint32_t error = 0;
        DEVICE_FIELDS(region, update, error)
    };
};

} // namespace device::protocol
