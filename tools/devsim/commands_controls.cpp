#include "commands_controls.h"

#include "commands.h"

#include "../../platform/common/text.h"
#include "../../platform/include/device_constants.h"

#include <nlohmann/json.hpp>
#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace devsim {

namespace {

namespace protocol = device::protocol;
using Json = nlohmann::ordered_json;

// The text travels as UTF-16 and is empty for a key that carries none. Any reply counts as
// success; ask_device has already reported a failure, so nothing is printed here.
int key_request(const std::filesystem::path& root, protocol::HardwareKey key,
                const std::string& text) {
    return ask_device(root, protocol::ToolKeyRequest{key, device::to_utf16(text)}) ? 0 : 1;
}

// The device's top-level windows, topmost first.
std::optional<Json> windows_of(DeviceConnection& connection) {
    auto reply = connection.transact(protocol::QueryRequest{protocol::QueryTopic::Windows, 0});
    // Nothing is reported here: each caller words the lost connection its own way.
    if (!reply) {
        return std::nullopt;
    }
    return Json::parse(reply->json);
}

// The match is exact and takes the first hit, which is the topmost window when several share a
// text. Visibility is not tested. The pointer leads into the given list and lasts only as long as
// it does.
const Json* top_level_with_text(const Json& windows, const std::string& text) {
    for (const auto& window : windows) {
        if (window["text"] == text) {
            return &window;
        }
    }
    return nullptr;
}

// Searches depth first: a child is compared before its own children, and its whole subtree before
// the next sibling. With duplicate ids the first in that order wins. The window itself is not
// compared, and the result points into it.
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
    // The bounds are inclusive: 0 and 4294967295 pass, -1 and 4294967296 do not.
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
    // Returned as a copy, because the list that the pointer leads into ends with this function.
    return *window;
}

} // namespace

int press_key(const std::filesystem::path& root, protocol::HardwareKey key) {
    return key_request(root, key, "");
}

// Empty text is refused with 2 before any connection is made, so the answer is the same whether or
// not the device runs.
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
        std::cerr << "devsim: CONTROL-ID is a control's number (decimal or 0x hexadecimal), not \""
                  << control_id << "\"\n";
        return 2;
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto window = top_level_or_report(*connection, window_text);
    if (!window) {
        return 1;
    }
    const Json* control = descendant_with_id(*window, *id);
    if (control == nullptr) {
        std::cerr << "devsim: \"" << window_text << "\" has no control " << control_id << "\n";
        return 1;
    }
    if (!(*control)["visible"].get<bool>()) {
        std::cerr << "devsim: control " << control_id << " of \"" << window_text
                  << "\" is hidden\n";
        return 1;
    }
    const Json& rect = (*control)["rect"];
    int x = (rect[0].get<int>() + rect[2].get<int>()) / 2;
    int y = (rect[1].get<int>() + rect[3].get<int>()) / 2;
    if (int failed = stylus_action(*connection, protocol::StylusAction::Down, x, y)) {
        return failed;
    }
    return stylus_action(*connection, protocol::StylusAction::Up, x, y);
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
    // Success means the device answered the message. A window may handle WM_CLOSE by staying open,
    // for instance to ask about unsaved work.
    return ask_on(*connection,
                  protocol::ToolSendRequest{(*window)["hwnd"].get<std::uint64_t>(), WM_CLOSE, 0, 0})
               ? 0
               : 1;
}

} // namespace devsim
