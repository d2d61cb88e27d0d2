#include "snapshot_window.h"

#include "controls/message_boxes.h"
#include "services/scroll_bar_rules.h"

#include "../core/control_windows.h"
#include "../core/geometry.h"

#include "../../common/text.h"

namespace device::server {

namespace {

Json menu_bar_json(const protocol::MenuBarSnapshot& bar) {
    Json keys = Json::array();
    for (const auto& key : bar.soft_keys) {
        keys.push_back(
            {{"text", to_utf8(key.text)}, {"command", key.command}, {"has_popup", key.has_popup}});
    }
    return {
        {"owner", bar.owner},
        {"soft_keys", std::move(keys)},
        {"back_key", {{"no_default", bar.back_key_no_default}, {"notify", bar.back_key_notify}}},
        {"open_popup", bar.open_popup ? Json(*bar.open_popup) : Json(nullptr)}};
}

Json menu_popup_json(const protocol::MenuPopupSnapshot& popup) {
    Json items = Json::array();
    for (const auto& item : popup.items) {
        items.push_back({{"id", item.id},
                         {"text", to_utf8(item.text)},
                         {"enabled", item.enabled},
                         {"checked", item.checked},
                         {"separator", item.separator},
                         {"has_submenu", item.has_submenu}});
    }
    return {{"owner", popup.owner},
            {"menu", popup.menu},
            {"items", std::move(items)},
            {"highlighted", popup.highlighted ? Json(*popup.highlighted) : Json(nullptr)}};
}

// `taskbar` is the shell's taskbar window, looked for once for the whole tree.
protocol::WindowSnapshot snapshot_of(const Device& device, const Window& window,
                                     WindowHandle taskbar) {
    protocol::WindowSnapshot snapshot;
    snapshot.handle = window.handle;
    snapshot.class_name = window.class_name;
    snapshot.text = window.text;
    snapshot.control_id = window.control_id;
    snapshot.style = window.style;
    snapshot.rect = device.windows.screen_rect(window);
    snapshot.enabled = window.enabled();
    snapshot.visible = window.shown();
    snapshot.focused = device.windows.focus == window.handle;
    snapshot.pid = window.owner_pid;
    const Procedure* procedure = device.procedures.find(window.procedure());
    if (procedure != nullptr && procedure->pid != 0) {
        snapshot.procedure_pid = procedure->pid;
    }
    const ControlDescriptor* control = builtin_control_of(device, window);
    if (control != nullptr) {
        snapshot.kind = control->kind;
        if (control->snapshot != nullptr) {
            control->snapshot(device, window, snapshot);
        }
    }
    if (window.vertical_scroll) {
        const auto& info = window.vertical_scroll->info;
        std::int32_t width = scroll_bar_width(device.settings().display.dpi);
        ThumbExtent thumb = is_scrollable(info)
                                ? thumb_extent(info, height_of(snapshot.rect), width)
                                : ThumbExtent{};
        snapshot.vertical_scroll = protocol::ScrollBarSnapshot{
            info.minimum, info.maximum, info.page,   info.position, window.vertical_scroll->visible,
            width,        thumb.top,    thumb.bottom};
    }
    // The taskbar (the shell's window, at the top of the screen) shows the active window's
    // caption: a message box's caption, any other window's text.
    if (window.handle == taskbar) {
        snapshot.kind = protocol::WindowKind::Taskbar;
        WindowHandle active = device.windows.foreground;
        const Window* foreground = device.windows.inspect(active);
        snapshot.title = message_box_caption(device, active)
                             .value_or(foreground != nullptr ? foreground->text : u"");
    }
    for (WindowHandle child : window.children) {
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
    WindowHandle taskbar = device.taskbar_window();
    std::vector<protocol::WindowSnapshot> snapshots;
    for (WindowHandle handle : device.windows.top_level()) {
        if (const Window* window = device.windows.inspect(handle)) {
            snapshots.push_back(snapshot_of(device, *window, taskbar));
        }
    }
    return snapshots;
}

Json window_json(const protocol::WindowSnapshot& snapshot) {
    Json json;
    json["hwnd"] = snapshot.handle;
    json["class"] = to_utf8(snapshot.class_name);
    json["text"] = to_utf8(snapshot.text);
    json["id"] = snapshot.control_id;
    // A message box shows the MB_ flags it was opened with as its style.
    json["style"] = snapshot.message_box ? snapshot.message_box->style : snapshot.style;
    const auto& rect = snapshot.rect;
    json["rect"] = Json::array({rect.left, rect.top, rect.right, rect.bottom});
    json["enabled"] = snapshot.enabled;
    json["visible"] = snapshot.visible;
    json["focused"] = snapshot.focused;
    json["pid"] = snapshot.pid;
    json["proc_pid"] = snapshot.procedure_pid ? Json(*snapshot.procedure_pid) : Json(nullptr);
    if (const auto& box = snapshot.message_box) {
        json["caption"] = to_utf8(box->caption);
        json["owner"] = box->owner;
    }
    if (snapshot.checked) {
        json["checked"] = *snapshot.checked;
    }
    if (snapshot.text_limit) {
        json["limit"] = *snapshot.text_limit;
    }
    if (const auto& dialog = snapshot.dialog) {
        json["dialog"] = {{"owner", dialog->owner},
                          {"done_button", dialog->done_button},
                          {"ended", dialog->ended}};
    }
    if (snapshot.menu_bar) {
        json["menu_bar"] = menu_bar_json(*snapshot.menu_bar);
    }
    if (snapshot.menu_popup) {
        json["menu_popup"] = menu_popup_json(*snapshot.menu_popup);
    }
    if (snapshot.target) {
        json["target"] = *snapshot.target;
    }
    if (const auto& bar = snapshot.vertical_scroll) {
        Json fields = {{"min", bar->minimum},
                       {"max", bar->maximum},
                       {"page", bar->page},
                       {"pos", bar->position},
                       {"visible", bar->visible},
                       {"width", bar->width},
                       {"thumb", {bar->thumb_top, bar->thumb_bottom}}};
        json["scroll"] = fields; // its first name, kept for the readers of the first form
        json["vscroll"] = std::move(fields);
    }
    if (const auto& list = snapshot.list_box) {
        Json items = Json::array();
        for (const auto& item : list->items) {
            items.push_back(to_utf8(item));
        }
        json["items"] = std::move(items);
        json["selected"] = list->selected;
        json["top_index"] = list->top_index;
        json["item_height"] = list->item_height;
    }
    if (snapshot.title) {
        json["title"] = to_utf8(*snapshot.title);
    }
    Json children = Json::array();
    for (const auto& child : snapshot.children) {
        children.push_back(window_json(child));
    }
    json["children"] = std::move(children);
    return json;
}

} // namespace device::server
