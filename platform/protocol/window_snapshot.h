// The window tree as the device tool, the tests and a screen renderer read it: one typed
// snapshot of a window and its children, with what a built-in control keeps beside the common
// fields. The server fills it and it travels as it is to the device tool (its queries, its waits
// and its screen renderer), so every field is listed in its struct's DEVICE_FIELDS (a field left
// out there does not reach the tool); the tool turns it into the JSON that `devsim windows`
// prints.
#pragma once

#include "rect.h"
#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// The platform's built-in controls, one line each: the kind a window of it has in its snapshot,
// and the descriptor that runs it in the server (server/window_manager/controls/, where each is
// defined in its own file). A new control is its file, its line here, its drawing in the device
// tool's screen renderer and its line in docs/dialogs.md.
#define DEVICE_BUILTIN_CONTROLS(X)                                                                 \
    X(Plain, default_window) /* a window of the platform's own with no look of its own */          \
    X(Dialog, dialog_frame)                                                                        \
    X(Button, button_control)                                                                      \
    X(Edit, edit_control)                                                                          \
    X(Static, static_control)                                                                      \
    X(ListBox, list_box_control)                                                                   \
    X(ScrollBar, scroll_bar_control)                                                               \
    X(MenuBar, menu_bar_control)                                                                   \
    X(SoftKey, soft_key_control)                                                                   \
    X(MenuPopup, menu_popup_control)                                                               \
    X(MenuItem, menu_item_control)                                                                 \
    X(TaskbarButton, taskbar_button_control)                                                       \
    X(MessageBox, message_box_control)

// What the device knows a window to be: one of the platform's built-in controls, the taskbar (the
// shell's window, which the device keeps track of), or a program's own window (Program), whose
// drawing the program does. A screen renderer draws a window by its kind.
enum class WindowKind : std::uint8_t {
#define DEVICE_CONTROL_KIND(kind, descriptor) kind,
    DEVICE_BUILTIN_CONTROLS(DEVICE_CONTROL_KIND)
#undef DEVICE_CONTROL_KIND
        Taskbar,
    Program,
};
DEVICE_ENUM_BOUNDS(WindowKind, Plain, Program)

struct DialogSnapshot {
    std::uint64_t owner = 0;
    bool done_button = false;
    bool ended = false;
    DEVICE_FIELDS(owner, done_button, ended)
};

struct SoftKeySnapshot {
    std::u16string text;
    std::uint32_t command = 0;
    bool has_popup = false;
    DEVICE_FIELDS(text, command, has_popup)
};

struct MenuBarSnapshot {
    std::uint64_t owner = 0;
    std::vector<SoftKeySnapshot> soft_keys;
    bool back_key_no_default = false; // SHMBOF_NODEFAULT
    bool back_key_notify = false;     // SHMBOF_NOTIFY
    std::optional<std::uint64_t> open_popup;
    DEVICE_FIELDS(owner, soft_keys, back_key_no_default, back_key_notify, open_popup)
};

struct MenuItemSnapshot {
    std::uint32_t id = 0;
    std::u16string text;
    bool enabled = true; // it can be chosen
    bool checked = false;
    bool separator = false;
    bool has_submenu = false;
    DEVICE_FIELDS(id, text, enabled, checked, separator, has_submenu)
};

struct MenuPopupSnapshot {
    std::uint64_t owner = 0;
    std::uint64_t menu = 0;
    std::vector<MenuItemSnapshot> items; // in menu order
    std::optional<std::int32_t> highlighted;
    DEVICE_FIELDS(owner, menu, items, highlighted)
};

struct ScrollBarSnapshot {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::uint32_t page = 0;
    std::int32_t position = 0;
    bool visible = false;
    // Where the bar stands, in pixels: its width along the window's right edge, and its thumb's
    // extent from the window's top, as the stylus finds them (no thumb when the bar cannot move).
    std::int32_t width = 0;
    std::int32_t thumb_top = 0;
    std::int32_t thumb_bottom = 0;
    DEVICE_FIELDS(minimum, maximum, page, position, visible, width, thumb_top, thumb_bottom)
};

struct ListBoxSnapshot {
    std::vector<std::u16string> items; // in list order
    std::int32_t selected = -1;        // the selected item's index, -1 for none
    std::int32_t top_index = 0;        // the first item shown
    std::int32_t item_height = 0;      // in pixels
    DEVICE_FIELDS(items, selected, top_index, item_height)
};

struct MessageBoxSnapshot {
    std::u16string caption;
    std::uint32_t style = 0; // the MB_ flags it was opened with
    std::uint64_t owner = 0;
    DEVICE_FIELDS(caption, style, owner)
};

struct WindowSnapshot {
    std::uint64_t handle = 0;
    std::u16string class_name;
    WindowKind kind = WindowKind::Program;
    std::u16string text;
    std::uint64_t control_id = 0;
    std::uint32_t style = 0;
    Rect rect; // in screen pixels
    bool enabled = true;
    bool visible = false;
    bool focused = false;
    std::int32_t pid = 0;                          // the process whose thread owns it
    std::optional<std::int32_t> procedure_pid;     // where its procedure runs; none in the server
    std::optional<MessageBoxSnapshot> message_box; // a message box frame
    std::optional<std::uint32_t> checked;          // a button: BST_ state
    std::optional<std::uint32_t> text_limit;       // an edit: EM_LIMITTEXT
    std::optional<DialogSnapshot> dialog;          // a dialog frame
    std::optional<MenuBarSnapshot> menu_bar;       // a soft-key bar
    std::optional<MenuPopupSnapshot> menu_popup;   // an open popup of a soft key
    std::optional<std::uint64_t> target;           // a taskbar button: the dialog it acts on
    std::optional<ScrollBarSnapshot> vertical_scroll;
    std::optional<ListBoxSnapshot> list_box; // a list box: its items and selection
    std::optional<std::u16string> title;     // the taskbar: the foreground window's caption
    std::vector<WindowSnapshot> children;
    DEVICE_FIELDS(handle, class_name, kind, text, control_id, style, rect, enabled, visible,
                  focused, pid, procedure_pid, message_box, checked, text_limit, dialog, menu_bar,
                  menu_popup, target, vertical_scroll, list_box, title, children)
};

} // namespace device::protocol
