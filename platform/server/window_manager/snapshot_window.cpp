/*
 * Copies windows into plain snapshots, each holding its children's snapshots in turn. Both entry
 * points find the taskbar and pass it to snapshot_of, which fills the common fields, lets a
 * built-in control add its own, adds the scroll bar and then recurses. The order matters, since
 * later steps may overwrite what earlier ones wrote.
 */
#include "snapshot_window.h"

#include "controls/message_boxes.h"
#include "services/scroll_bar_rules.h"

#include "../core/control_windows.h"
#include "../core/geometry.h"

#include "../../common/text.h"

namespace device::server {

namespace {

// `taskbar` is the shell's taskbar window, looked for once for the whole tree.
protocol::WindowSnapshot snapshot_of(const Device& device, const Window& window,
                                     WindowHandle taskbar) {
    protocol::WindowSnapshot snapshot;
    snapshot.handle = window.handle;
    snapshot.class_name = window.class_name;
    snapshot.text = window.text;
    snapshot.control_id = window.control_id;
    snapshot.style = window.style;
    // In screen pixels, whereas the window's own rect is relative to its parent.
    snapshot.rect = device.windows.screen_rect(window);
    snapshot.enabled = window.enabled();
    snapshot.visible = window.shown();
    snapshot.focused = device.windows.focus == window.handle;
    snapshot.pid = window.owner_pid;
    const Procedure* procedure = device.procedures.find(window.procedure());
    // Left at its default when the procedure is unknown or belongs to no process.
    if (procedure != nullptr && procedure->pid != 0) {
        snapshot.procedure_pid = procedure->pid;
    }
    const ControlDescriptor* control = builtin_control_of(device, window);
    if (control != nullptr) {
        snapshot.kind = control->kind;
        // Runs after the common fields are filled, so the control finds them set and may replace
        // them.
        if (control->snapshot != nullptr) {
            control->snapshot(device, window, snapshot);
        }
    }
    // A hidden bar is reported too, with its visible flag false; only a window without a bar
    // leaves the field unset.
    if (window.vertical_scroll) {
        const auto& info = window.vertical_scroll->info;
        std::int32_t width = scroll_bar_width(device.settings().display.dpi);
        // The bar is as long as the window is high. One that cannot move has no thumb, shown as an
        // extent of 0 to 0.
        ThumbExtent thumb = is_scrollable(info)
                                ? thumb_extent(info, height_of(snapshot.rect), width)
                                : ThumbExtent{};
        // The values are matched to the fields by position, so their order must follow the
        // declaration of ScrollBarSnapshot.
        snapshot.vertical_scroll = protocol::ScrollBarSnapshot{
            info.minimum, info.maximum, info.page,   info.position, window.vertical_scroll->visible,
            width,        thumb.top,    thumb.bottom};
    }
    // The taskbar (the shell's window, at the top of the screen) shows the active window's
    // caption: a message box's caption, any other window's text.
    if (window.handle == taskbar) {
        // Set after the control's own kind so that the taskbar keeps this one.
        snapshot.kind = protocol::WindowKind::Taskbar;
        WindowHandle active = device.windows.foreground;
        const Window* foreground = device.windows.inspect(active);
        // The argument of value_or is worked out even when there is a message box caption, so the
        // null check on the foreground window is needed in either case.
        snapshot.title = message_box_caption(device, active)
                             .value_or(foreground != nullptr ? foreground->text : u"");
    }
    for (WindowHandle child : window.children) {
        // A child handle that no longer leads to a window is left out.
        if (const Window* found = device.windows.inspect(child)) {
            snapshot.children.push_back(snapshot_of(device, *found, taskbar));
        }
    }
    return snapshot;
}

} // namespace

protocol::WindowSnapshot snapshot_window(const Device& device, const Window& window) {
    return snapshot_of(device, window, device.taskbar_window());
}

std::vector<protocol::WindowSnapshot> snapshot_top_level_windows(const Device& device) {
    // Found once here and handed down, so the search is not repeated for each window; the
    // snapshots keep the order of top_level.
    WindowHandle taskbar = device.taskbar_window();
    std::vector<protocol::WindowSnapshot> snapshots;
    for (WindowHandle handle : device.windows.top_level()) {
        if (const Window* window = device.windows.inspect(handle)) {
            snapshots.push_back(snapshot_of(device, *window, taskbar));
        }
    }
    return snapshots;
}

} // namespace device::server
