#include "device_json.h"

#include "../../../platform/common/text.h"

namespace devsim {

namespace {

namespace protocol = device::protocol;
using Json = DeviceJson;
using device::to_utf8;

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

template <typename Snapshot>
Json list_json(const std::vector<Snapshot>& snapshots, Json (*json_of)(const Snapshot&)) {
    Json list = Json::array();
    for (const auto& snapshot : snapshots) {
        list.push_back(json_of(snapshot));
    }
    return list;
}

} // namespace

Json status_json(const protocol::DeviceStatus& status) {
    const auto& display = status.display;
    Json json;
    json["root"] = status.root;
    json["server_pid"] = status.server_pid;
    json["display"] = {{"name", display.name},
                       {"landscape", display.landscape},
                       {"width", display.width},
                       {"height", display.height},
                       {"dpi", display.dpi},
                       {"taskbar_height", display.taskbar_height},
                       {"menu_bar_height", display.menu_bar_height}};
    json["shell_pid"] = status.shell_pid ? Json(*status.shell_pid) : Json(nullptr);
    json["uptime_ms"] = status.uptime_ms;
    return json;
}

Json process_json(const protocol::ProcessSnapshot& process) {
    Json json;
    json["pid"] = process.pid;
    json["path"] = to_utf8(process.path);
    json["cmdline"] = to_utf8(process.command_line);
    json["state"] = process.ended ? "ended" : "running";
    json["exit_code"] = process.exit_code ? Json(*process.exit_code) : Json(nullptr);
    json["parent"] = process.parent ? Json(*process.parent) : Json(nullptr);
    if (process.signal) {
        json["signal"] = *process.signal;
    }
    return json;
}

Json object_json(const protocol::NamedObjectSnapshot& object) {
    return {{"type", "event"},
            {"name", to_utf8(object.name)},
            {"handles", object.handles},
            {"signaled", object.signaled}};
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
    json["children"] = list_json(snapshot.children, window_json);
    return json;
}

Json query_json(protocol::QueryTopic what, const protocol::QueryRequest::Reply& reply) {
    switch (what) {
        case protocol::QueryTopic::Status:
            return reply.status ? status_json(*reply.status) : Json();
        case protocol::QueryTopic::Processes:
            return list_json(reply.processes, process_json);
        case protocol::QueryTopic::Objects:
            return list_json(reply.objects, object_json);
        case protocol::QueryTopic::Windows:
            return list_json(reply.windows, window_json);
        case protocol::QueryTopic::Log:
            break;
    }
    return Json();
}

Json idle_json() {
    return {{"idle", true}};
}

std::string json_text(const Json& document) {
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace devsim
