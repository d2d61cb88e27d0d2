// Every request a device program or the device tool makes of the device server, with its reply,
// and the two frames of a call into a program's window procedure. This file is the one
// definition: the client library's calls and the server's handlers both work from it.
//
// Handles, windows and procedures travel as 64-bit numbers. A window procedure value is either
// an address in the caller's own process or a procedure token (see procedure_token_tag), which
// the server resolves to the process and address it stands for.
#pragma once

#include "device_state.h"
#include "rect.h"
#include "tool_waits.h"
#include "window_snapshot.h"
#include "wire.h"
#include "wire_shape.h"

#include "../include/device_constants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// The protocol's version, computed from the list of requests at the end of this file.
constexpr std::uint32_t protocol_version();

// Procedure values with these top bits are tokens issued by the server: no user-space address
// of this host has them, so a token can never be mistaken for a procedure of the caller's.
constexpr std::uint64_t procedure_token_tag = 0xDE00'0000'0000'0000ull;
constexpr std::uint64_t procedure_token_mask = 0xFF00'0000'0000'0000ull;
constexpr bool is_procedure_token(std::uint64_t value) {
    return (value & procedure_token_mask) == procedure_token_tag;
}

// Private messages the server posts to the shell's thread (to no window), from the application
// range: stop the shell, or destroy and re-create the taskbar.
constexpr std::uint32_t shell_message_stop = WM_APP + 1;
constexpr std::uint32_t shell_message_restart_taskbar = WM_APP + 2;

// Data that a message's pointer parameter stands for, carried by value between processes. Which
// messages carry what is decided in message_data.h.
struct MessageData {
    std::optional<std::u16string> text;
    std::vector<std::uint8_t> bytes;  // a struct's bytes, as the device lays it out
    std::vector<std::uint32_t> words; // the two DWORDs of TwoWordsOut, once filled
    DEVICE_FIELDS(text, bytes, words)
};

struct MessageRecord {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    std::uint32_t time = 0;
    std::int32_t x = 0, y = 0;
    DEVICE_FIELDS(window, message, wparam, lparam, time, x, y)
};

// Where a procedure runs, as the server answers a request that calls one: in the caller itself
// (run_locally holds the address), or already run elsewhere (result and data hold the outcome).
struct ProcedureOutcome {
    std::optional<std::uint64_t> run_locally;
    std::int64_t result = 0;
    MessageData data;
    std::uint32_t error = 0;
    DEVICE_FIELDS(run_locally, result, data, error)
};

// ---- session -------------------------------------------------------------------------------

// Who is on the other end of a connection: a device program or the device tool.
enum class PeerRole : std::uint8_t { Program = 1, Tool = 2 };
DEVICE_ENUM_BOUNDS(PeerRole, Program, Tool)

struct HelloRequest {
    std::uint32_t version = protocol_version();
    PeerRole role = PeerRole::Program;
    DEVICE_FIELDS(version, role)
    struct Reply {
        std::int32_t pid = 0;
        std::u16string module_path;
        std::u16string command_line;
        std::string root; // the device's folder on the host
        DEVICE_FIELDS(pid, module_path, command_line, root)
    };
};

struct ExitProcessRequest {
    std::int32_t exit_code = 0;
    DEVICE_FIELDS(exit_code)
    struct Reply {
        DEVICE_FIELDS()
    };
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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
};

struct CloseHandleRequest {
    std::uint64_t handle = 0;
    DEVICE_FIELDS(handle)
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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

struct PostQuitRequest {
    std::int32_t exit_code = 0;
    DEVICE_FIELDS(exit_code)
    struct Reply {
        DEVICE_FIELDS()
    };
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
    struct Reply {
        DEVICE_FIELDS()
    };
};

// ---- the device tool -----------------------------------------------------------------------
// Queries and commands that only the device tool sends, its waits among them (tool_waits.h).
// Answers are typed; the device tool prints them as JSON documents whose fields
// docs/device-tool.md lists.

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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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

enum class StylusAction : std::uint8_t { Down = 1, Move = 2, Up = 3 };
DEVICE_ENUM_BOUNDS(StylusAction, Down, Up)

struct StylusRequest {
    StylusAction action = StylusAction::Down;
    std::int32_t x = 0, y = 0;
    DEVICE_FIELDS(action, x, y)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

struct AnswerRequest {
    std::int32_t answer = 0;
    DEVICE_FIELDS(answer)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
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
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

struct ToolStartRequest {
    std::u16string path;
    std::optional<std::u16string> parameters;
    // False when the start is part of a devsim command that is itself logged as input (install
    // starts the installer): the start is then not logged as input of its own.
    bool as_input = true;
    DEVICE_FIELDS(path, parameters, as_input)
    struct Reply {
        std::int32_t pid = 0;
        std::string error;
        DEVICE_FIELDS(pid, error)
    };
};

// The device tool ends a process as TerminateProcess does: no message reaches it, its windows
// are destroyed as for any process that ends, and it ends with `exit_code`.
struct ToolTerminateRequest {
    std::int32_t pid = 0;
    std::int32_t exit_code = 1;
    DEVICE_FIELDS(pid, exit_code)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

// A devsim command that changes the device without any request of its own standing for it
// (install, uninstall, push, kill), in the words a recording gives it again: the server logs it
// as input and does nothing else.
struct ToolRecordRequest {
    std::string command;
    DEVICE_FIELDS(command)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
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
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

// The device tool turns the screen to portrait or landscape.
struct RotateRequest {
    bool landscape = false;
    DEVICE_FIELDS(landscape)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

struct ShutdownRequest {
    DEVICE_FIELDS()
    struct Reply {
        DEVICE_FIELDS()
    };
};

// The soft reset: every program ends at once, as on a power cycle (no message reaches any),
// the device's files stay, and the shell starts again. Answered once the new shell runs.
struct RebootRequest {
    DEVICE_FIELDS()
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

// ---- dialogs, controls and the menu bar -----------------------------------------------------
// A dialog template and a menu bar travel already parsed: the client has the module's bytes.

// One control of a dialog template. A built-in class given by its atom (0x0080 Button, 0x0081
// Edit, 0x0082 Static, 0x0083 ListBox, 0x0084 ScrollBar) has class_atom set and no name.
struct ControlTemplate {
    std::uint16_t class_atom = 0;
    std::u16string class_name;
    std::u16string text;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::uint32_t id = 0;
    DEVICE_FIELDS(class_atom, class_name, text, style, ex_style, x, y, width, height, id)
};

struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::u16string title;
    std::uint16_t point_size = 0; // 0: the template names no font
    std::u16string font_name;
    std::vector<ControlTemplate> controls;
    DEVICE_FIELDS(style, ex_style, x, y, width, height, title, point_size, font_name, controls)
};

// DialogBoxIndirectParamW: answered when the dialog has ended, with EndDialog's value, or -1.
struct DialogBoxRequest {
    std::uint64_t owner = 0;
    std::uint64_t procedure = 0; // the caller's dialog procedure
    std::int64_t init_param = 0;
    DialogTemplate dialog;
    DEVICE_FIELDS(owner, procedure, init_param, dialog)
    struct Reply {
        std::int64_t result = -1;
        std::uint32_t error = 0;
        DEVICE_FIELDS(result, error)
    };
};

struct EndDialogRequest {
    std::uint64_t dialog = 0;
    std::int64_t result = 0;
    DEVICE_FIELDS(dialog, result)
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
};

enum class WindowRelation : std::uint8_t {
    Parent = 1,
    DialogItem = 2,
    Focus = 3,
    Foreground = 4,
    MenuBar = 5
};
DEVICE_ENUM_BOUNDS(WindowRelation, Parent, MenuBar)

// GetParent, GetDlgItem (with id), GetFocus, GetForegroundWindow and SHFindMenuBar.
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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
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

// SHInitDialog.
struct InitDialogRequest {
    std::uint64_t dialog = 0;
    std::uint32_t flags = 0;
    DEVICE_FIELDS(dialog, flags)
    struct Reply {
        std::uint32_t error = 0;
        DEVICE_FIELDS(error)
    };
};

// An item of a menu: a command, a separator (no text, id 0) or a popup of its own items.
struct MenuItemTemplate {
    std::uint32_t id = 0;
    std::u16string text;
    std::uint32_t flags = 0; // MF_ flags as the menu resource gives them
    std::vector<MenuItemTemplate> items;
    DEVICE_FIELDS(id, text, flags, items)
};

// One soft key of a menu bar; popup_index names the menu's top-level popup it opens.
struct SoftKeyTemplate {
    std::u16string label;
    std::uint32_t command = 0;
    std::uint8_t state = 0;
    std::uint8_t style = 0;
    std::optional<std::uint16_t> popup_index;
    DEVICE_FIELDS(label, command, state, style, popup_index)
};

// SHCreateMenuBar, from the menu, the menu-bar data and the strings of the caller's module.
struct CreateMenuBarRequest {
    std::uint64_t owner = 0;
    std::uint32_t flags = 0;
    std::vector<MenuItemTemplate> menu; // the menu's top-level items
    std::vector<SoftKeyTemplate> soft_keys;
    DEVICE_FIELDS(owner, flags, menu, soft_keys)
    struct Reply {
        std::uint64_t bar = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(bar, error)
    };
};

// A menu item as GetMenuItemInfoW and SetMenuItemInfoW carry it, MENUITEMINFOW without its
// pointers; `mask` (MIIM_ flags) says which fields are given or wanted.
struct MenuItemInfo {
    std::uint32_t mask = 0;
    std::uint32_t type = 0;  // MFT_ flags
    std::uint32_t state = 0; // MFS_ flags
    std::uint32_t id = 0;
    std::uint64_t submenu = 0;
    std::uint64_t data = 0; // dwItemData
    std::u16string text;
    DEVICE_FIELDS(mask, type, state, id, submenu, data, text)
};

// LoadMenuW: a menu the caller read from its module, kept until DestroyMenu or the caller's end.
struct LoadMenuRequest {
    std::vector<MenuItemTemplate> items;
    DEVICE_FIELDS(items)
    struct Reply {
        std::uint64_t menu = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(menu, error)
    };
};

enum class MenuOperation : std::uint8_t {
    SubMenu = 1,    // GetSubMenu: the popup at a position
    GetItem = 2,    // GetMenuItemInfoW, GetMenuStringW
    SetItem = 3,    // SetMenuItemInfoW
    CheckItem = 4,  // CheckMenuItem
    EnableItem = 5, // EnableMenuItem
    Destroy = 6     // DestroyMenu
};
DEVICE_ENUM_BOUNDS(MenuOperation, SubMenu, Destroy)

// One operation on a menu's item, found by command (searching submenus too) or by position.
struct MenuRequest {
    std::uint64_t menu = 0;
    MenuOperation operation = MenuOperation::GetItem;
    std::uint32_t item = 0;
    bool by_position = false;
    std::uint32_t flags = 0; // CheckItem, EnableItem: the MF_ state to give the item
    MenuItemInfo info;       // SetItem: the fields its mask names
    DEVICE_FIELDS(menu, operation, item, by_position, flags, info)
    struct Reply {
        std::int64_t result = 0; // the call's own result
        MenuItemInfo info;       // GetItem: every field of the item
        std::uint32_t error = 0;
        DEVICE_FIELDS(result, info, error)
    };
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

enum class HardwareKey : std::uint8_t {
    Back = 1,
    LeftSoft = 2,
    RightSoft = 3,
    Enter = 4,
    Up = 5,
    Down = 6,
    Type = 7, // no key of its own: types `text` into the focused control
    PageUp = 8,
    PageDown = 9,
    Home = 10,
    End = 11
};
DEVICE_ENUM_BOUNDS(HardwareKey, Back, End)

// The device tool presses a hardware key or types text. Answered once the windows have handled
// it.
struct ToolKeyRequest {
    HardwareKey key = HardwareKey::Back;
    std::u16string text;
    DEVICE_FIELDS(key, text)
    struct Reply {
        std::string error;
        DEVICE_FIELDS(error)
    };
};

// ---- calls into a program ------------------------------------------------------------------

struct ProcedureCall {
    std::uint64_t procedure = 0; // an address in the receiving process
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    MessageData data;
    DEVICE_FIELDS(procedure, window, message, wparam, lparam, data)
};

struct ProcedureResult {
    std::int64_t result = 0;
    MessageData data;
    DEVICE_FIELDS(result, data)
};

// Who may send a request: a device program, the device tool, or either. The server refuses a
// request from the other kind of peer before its handler runs, and ends that connection.
enum class SenderRole : std::uint8_t { Any, Program, Tool };

constexpr bool may_send(SenderRole role, PeerRole peer) {
    switch (role) {
        case SenderRole::Any:
            return true;
        case SenderRole::Program:
            return peer == PeerRole::Program;
        case SenderRole::Tool:
            return peer == PeerRole::Tool;
    }
    return false;
}

// The list of requests, each with who may send it. Adding one: its structs above, one handler in
// the server, one call in the client.
#define DEVICE_REQUESTS(X)                                                                         \
    X(Hello, Any)                                                                                  \
    X(ExitProcess, Program)                                                                        \
    X(CreateEvent, Program)                                                                        \
    X(ModifyEvent, Any)                                                                            \
    X(CloseHandle, Any)                                                                            \
    X(Wait, Any)                                                                                   \
    X(StartProcess, Program)                                                                       \
    X(RegisterClass, Program)                                                                      \
    X(CreateWindow, Program)                                                                       \
    X(DestroyWindow, Any)                                                                          \
    X(FindWindow, Any)                                                                             \
    X(GetWindowLong, Any)                                                                          \
    X(SetWindowLong, Any)                                                                          \
    X(WindowInfo, Any)                                                                             \
    X(ShowWindow, Any)                                                                             \
    X(SendMessage, Any)                                                                            \
    X(CallProcedure, Any)                                                                          \
    X(DefaultProcedure, Any)                                                                       \
    X(PostMessage, Any)                                                                            \
    X(GetMessage, Program)                                                                         \
    X(PostQuit, Program)                                                                           \
    X(SetCapture, Any)                                                                             \
    X(ScreenInfo, Any)                                                                             \
    X(RecognizeGesture, Any)                                                                       \
    X(MessageBox, Program)                                                                         \
    X(ProgramLog, Program)                                                                         \
    X(Query, Tool)                                                                                 \
    X(SignalEvent, Tool)                                                                           \
    X(WaitForExit, Tool)                                                                           \
    X(WaitForWindow, Tool)                                                                         \
    X(WaitForLog, Tool)                                                                            \
    X(WaitForObject, Tool)                                                                         \
    X(WaitForIdle, Tool)                                                                           \
    X(Screen, Tool)                                                                                \
    X(Stylus, Tool)                                                                                \
    X(Answer, Tool)                                                                                \
    X(ToolSend, Tool)                                                                              \
    X(ShellCommand, Tool)                                                                          \
    X(ToolStart, Tool)                                                                             \
    X(ToolFault, Tool)                                                                             \
    X(Shutdown, Tool)                                                                              \
    X(DialogBox, Program)                                                                          \
    X(EndDialog, Any)                                                                              \
    X(RelatedWindow, Any)                                                                          \
    X(EnableWindow, Any)                                                                           \
    X(SetFocus, Any)                                                                               \
    X(SetForeground, Any)                                                                          \
    X(MoveWindow, Any)                                                                             \
    X(ScrollInfo, Any)                                                                             \
    X(InitDialog, Any)                                                                             \
    X(CreateMenuBar, Program)                                                                      \
    X(ToolKey, Tool)                                                                               \
    X(ListBoxContents, Program)                                                                    \
    X(ListBoxAdd, Program)                                                                         \
    X(ScrollWindow, Any)                                                                           \
    X(Rotate, Tool)                                                                                \
    X(LoadMenu, Program)                                                                           \
    X(Menu, Program)                                                                               \
    X(OpenForWriting, Program)                                                                     \
    X(ToolTerminate, Tool)                                                                         \
    X(Reboot, Tool)                                                                                \
    X(FileInUse, Any)                                                                              \
    X(ToolRecord, Tool)

// A build may add requests of its own at the end of the list: none does but the test's build of
// the client library that speaks another protocol version (tests/device_programs/), which the
// server must refuse at the greeting.
#ifndef DEVICE_EXTRA_REQUESTS
#define DEVICE_EXTRA_REQUESTS(X)
#endif

enum class RequestId : std::uint16_t {
#define DEVICE_REQUEST_ID(name, role) name,
    DEVICE_REQUESTS(DEVICE_REQUEST_ID) DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_ID)
#undef DEVICE_REQUEST_ID
        Count
};

template <typename Request> struct RequestTraits;
#define DEVICE_REQUEST_TRAITS(name, sender)                                                        \
    template <> struct RequestTraits<name##Request> {                                              \
        static constexpr RequestId id = RequestId::name;                                           \
        static constexpr const char* label = #name;                                                \
        static constexpr SenderRole role = SenderRole::sender;                                     \
    };
DEVICE_REQUESTS(DEVICE_REQUEST_TRAITS)
DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_TRAITS)
#undef DEVICE_REQUEST_TRAITS

// A hash of every request's name, who may send it and the shapes of its fields and of its
// reply's, in the list's order, and of the two frames of a call: two builds have the same
// version exactly when they agree on all of it (but for a hash's rare collision). The server
// refuses a peer whose greeting gives another.
constexpr std::uint32_t protocol_version() {
    // Held as a constant, so that a greeting compares two numbers rather than walking every
    // request's shape again (which takes tens of microseconds) in each process that greets.
    constexpr std::uint32_t version = [] {
        std::uint64_t hash = wire::shape_seed;
#define DEVICE_REQUEST_SHAPE(name, sender)                                                         \
    hash = wire::hash_text(hash, #name);                                                           \
    hash = wire::hash_number(hash, static_cast<std::uint64_t>(SenderRole::sender));                \
    hash = wire::hash_shape<name##Request>(hash);                                                  \
    hash = wire::hash_shape<name##Request::Reply>(hash);
        DEVICE_REQUESTS(DEVICE_REQUEST_SHAPE)
        DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_SHAPE)
#undef DEVICE_REQUEST_SHAPE
        hash = wire::hash_shape<ProcedureCall>(hash);
        hash = wire::hash_shape<ProcedureResult>(hash);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }();
    return version;
}
// Computed while compiling: a change to the list above cannot slip past it.
static_assert(protocol_version() != 0);

} // namespace device::protocol
