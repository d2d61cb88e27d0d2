#include "controls.h"

#include "input.h"
#include "../device/requests.h"

#include "../../../platform/common/text.h"
#include "../../../platform/include/device_constants.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <numeric>

namespace devsim {

namespace {

namespace protocol = device::protocol;
using Json = nlohmann::ordered_json;

int key_request(const std::filesystem::path& root, protocol::HardwareKey key,
                const std::string& text) {
    return ask_device(root, protocol::ToolKeyRequest{key, device::to_utf16(text)}) ? 0 : 1;
}

// The device's top-level windows, topmost first.
std::optional<Json> windows_of(DeviceConnection& connection) {
    auto reply = connection.transact(protocol::QueryRequest{protocol::QueryTopic::Windows, 0});
    if (!reply) {
        return std::nullopt;
    }
    return Json::parse(reply->json);
}

const Json* top_level_with_text(const Json& windows, const std::string& text) {
    for (const auto& window : windows) {
        if (window["text"] == text) {
            return &window;
        }
    }
    return nullptr;
}

const Json* descendant_with_id(const Json& window, long long id) {
    for (const auto& child : window["children"]) {
        if (child["id"].get<long long>() == id) {
            return &child;
        }
        if (const Json* deeper = descendant_with_id(child, id)) {
            return deeper;
        }
    }
    return nullptr;
}

// A control's number: a 32-bit number.
std::optional<long long> parse_id(const std::string& text) {
    auto value = parse_number(text);
    if (!value || *value < 0 || *value > 0xFFFFFFFFll) {
        return std::nullopt;
    }
    return value;
}

// The top-level window with this text, or a message and nothing.
std::optional<Json> top_level_or_report(DeviceConnection& connection, const std::string& text) {
    auto windows = windows_of(connection);
    if (!windows) {
        report_lost();
        return std::nullopt;
    }
    const Json* window = top_level_with_text(*windows, text);
    if (window == nullptr) {
        report("no top-level window with the text \"" + text + "\"");
        return std::nullopt;
    }
    return *window;
}

int report_bad_id(const std::string& control_id) {
    std::cerr << "devsim: CONTROL-ID is a control's number (decimal or 0x hexadecimal), not \""
              << control_id << "\"\n";
    return 2;
}

// The visible control with this id anywhere under the top-level window with this text, or a
// message and nothing.
std::optional<Json> visible_control_or_report(DeviceConnection& connection,
                                              const std::string& window_text, long long id,
                                              const std::string& control_id) {
    auto window = top_level_or_report(connection, window_text);
    if (!window) {
        return std::nullopt;
    }
    const Json* control = descendant_with_id(*window, id);
    if (control == nullptr) {
        report("\"" + window_text + "\" has no control " + control_id);
        return std::nullopt;
    }
    if (!(*control)["visible"].get<bool>()) {
        report("control " + control_id + " of \"" + window_text + "\" is hidden");
        return std::nullopt;
    }
    return *control;
}

bool holds_point(const Json& window, int x, int y) {
    const Json& rect = window["rect"];
    return rect.is_array() && rect.size() == 4 && rect[0].get<int>() <= x &&
           x < rect[2].get<int>() && rect[1].get<int>() <= y && y < rect[3].get<int>();
}

// Why a tap at the point would not reach the top-level window with this text: the point lies
// off the screen or outside that window, or another window covers it. Nothing when it would.
std::optional<std::string> why_not_tappable(DeviceConnection& connection,
                                            const std::string& window_text, int x, int y) {
    auto status = connection.transact(protocol::QueryRequest{protocol::QueryTopic::Status, 0});
    auto windows = windows_of(connection);
    if (!status || !windows) {
        return "the device server closed the connection";
    }
    auto display = Json::parse(status->json).value("display", Json::object());
    if (x < 0 || y < 0 || x >= display.value("width", 0) || y >= display.value("height", 0)) {
        return "the point is off the screen";
    }
    for (const auto& window : *windows) {
        if (!window.value("visible", false) || !holds_point(window, x, y)) {
            continue;
        }
        if (window.value("text", Json()) == Json(window_text)) {
            return std::nullopt;
        }
        return "it is covered by " + window.value("class", std::string()) + " \"" +
               window.value("text", std::string()) + "\" (hwnd " + window["hwnd"].dump() + ")";
    }
    return "the point lies outside the window";
}

} // namespace

int press_key(const std::filesystem::path& root, protocol::HardwareKey key) {
    return key_request(root, key, "");
}

int type_text(const std::filesystem::path& root, const std::string& text) {
    if (text.empty()) {
        std::cerr << "devsim: type needs some TEXT\n";
        return 2;
    }
    return key_request(root, protocol::HardwareKey::Type, text);
}

int click_control(const std::filesystem::path& root, const std::string& window_text,
                  const std::string& control_id) {
    auto id = parse_id(control_id);
    if (!id) {
        return report_bad_id(control_id);
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto control = visible_control_or_report(*connection, window_text, *id, control_id);
    if (!control) {
        return 1;
    }
    const Json& rect = (*control)["rect"];
    // Midpoints without overflow: a window may reach the ends of the coordinate range.
    int x = std::midpoint(rect[0].get<int>(), rect[2].get<int>());
    int y = std::midpoint(rect[1].get<int>(), rect[3].get<int>());
    if (auto hidden = why_not_tappable(*connection, window_text, x, y)) {
        report("control " + control_id + " of \"" + window_text + "\" cannot be tapped at (" +
               std::to_string(x) + ", " + std::to_string(y) + "): " + *hidden);
        return 1;
    }
    return tap_on(*connection, x, y, 1);
}

int select_item(const std::filesystem::path& root, const std::string& window_text,
                const std::string& control_id, const std::string& item_text, bool double_tap) {
    auto id = parse_id(control_id);
    if (!id) {
        return report_bad_id(control_id);
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto list = visible_control_or_report(*connection, window_text, *id, control_id);
    if (!list) {
        return 1;
    }
    if (!list->contains("items")) {
        report("control " + control_id + " of \"" + window_text + "\" is not a list box");
        return 1;
    }
    const Json& items = (*list)["items"];
    auto found = std::find(items.begin(), items.end(), item_text);
    if (found == items.end()) {
        report("the list has no item \"" + item_text + "\"");
        return 1;
    }
    auto index = static_cast<int>(found - items.begin());
    const Json& rect = (*list)["rect"];
    int item_height = (*list)["item_height"].get<int>();
    int rows = std::max(1, (rect[3].get<int>() - rect[1].get<int>()) / item_height);
    int top = (*list)["top_index"].get<int>();
    if (index < top || index >= top + rows) {
        // The list holds its top to the last full page: ask where it went.
        auto hwnd = (*list)["hwnd"].get<std::uint64_t>();
        if (!ask_on(*connection, protocol::ToolSendRequest{hwnd, LB_SETTOPINDEX,
                                                           static_cast<std::uint64_t>(index), 0})) {
            return 1;
        }
        auto placed = ask_on(*connection, protocol::ToolSendRequest{hwnd, LB_GETTOPINDEX, 0, 0});
        if (!placed) {
            return 1;
        }
        top = static_cast<int>(placed->result);
    }
    int x = std::midpoint(rect[0].get<int>(), rect[2].get<int>());
    int y = rect[1].get<int>() + (index - top) * item_height + item_height / 2;
    return tap_on(*connection, x, y, double_tap ? 2 : 1);
}

int close_window(const std::filesystem::path& root, const std::string& window_text) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto window = top_level_or_report(*connection, window_text);
    if (!window) {
        return 1;
    }
    return ask_on(*connection,
                  protocol::ToolSendRequest{(*window)["hwnd"].get<std::uint64_t>(), WM_CLOSE, 0, 0})
               ? 0
               : 1;
}

} // namespace devsim

namespace devsim {

namespace {

const Json* first_window_of_class(const Json& windows, const std::string& class_name) {
    for (const auto& window : windows) {
        if (window["class"] == class_name && window["visible"].get<bool>()) {
            return &window;
        }
    }
    return nullptr;
}

const Json* child_with_text(const Json& window, const std::string& text) {
    for (const auto& child : window["children"]) {
        if (child["text"] == text) {
            return &child;
        }
    }
    return nullptr;
}

std::string texts_of_children(const Json& window) {
    std::string texts;
    for (const auto& child : window["children"]) {
        texts += (texts.empty() ? "\"" : ", \"") + child["text"].get<std::string>() + "\"";
    }
    return texts.empty() ? "none" : texts;
}

int tap_middle(DeviceConnection& connection, const Json& window) {
    const Json& rect = window["rect"];
    return tap_on(connection, std::midpoint(rect[0].get<int>(), rect[2].get<int>()),
                  std::midpoint(rect[1].get<int>(), rect[3].get<int>()), 1);
}

// The label's soft key on the front menu bar, tapped unless its popup is open already.
int tap_soft_key(DeviceConnection& connection, const std::string& label) {
    auto windows = windows_of(connection);
    if (!windows) {
        return report_lost();
    }
    const Json* bar = first_window_of_class(*windows, "menu_worker");
    if (bar == nullptr) {
        report("no menu bar shows");
        return 1;
    }
    const Json* key = child_with_text(*bar, label);
    if (key == nullptr) {
        report("the menu bar has no key \"" + label + "\" (its keys: " + texts_of_children(*bar) +
               ")");
        return 1;
    }
    const Json* popup = first_window_of_class(*windows, "MenuPopup");
    if (popup != nullptr && (*popup)["text"] == label) {
        return 0;
    }
    return tap_middle(connection, *key);
}

int tap_popup_item(DeviceConnection& connection, const std::string& label) {
    auto windows = windows_of(connection);
    if (!windows) {
        return report_lost();
    }
    const Json* popup = first_window_of_class(*windows, "MenuPopup");
    if (popup == nullptr) {
        report("no popup is open for \"" + label + "\"");
        return 1;
    }
    const Json* item = child_with_text(*popup, label);
    if (item == nullptr) {
        report("the popup has no item \"" + label + "\" (its items: " + texts_of_children(*popup) +
               ")");
        return 1;
    }
    if (!(*item)["enabled"].get<bool>()) {
        report("the item \"" + label + "\" cannot be chosen");
        return 1;
    }
    return tap_middle(connection, *item);
}

} // namespace

int choose_menu(const std::filesystem::path& root, const std::vector<std::string>& labels) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    for (std::size_t index = 0; index < labels.size(); ++index) {
        int result = index == 0 ? tap_soft_key(*connection, labels[index])
                                : tap_popup_item(*connection, labels[index]);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

} // namespace devsim
