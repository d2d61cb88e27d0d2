/*
 * Drives the device's windows by what a person reads on them: keys and typed text go out as key
 * requests, while controls, list items and menu labels are looked up in a snapshot of the window
 * tree and then tapped at a computed point. A lookup and the tap that follows share one
 * connection, and the snapshot is a copy, so it shows the screen only as it was when asked for.
 * Lookups that fail report their reason themselves and hand back an empty value or an exit code,
 * which callers pass on without a second message. Exit code 2 marks unusable words, found before
 * connecting; 1 marks a refusal or failure after that.
 */
#include "controls.h"

#include "input.h"
#include "../device/requests.h"

#include "../../../platform/common/text.h"
#include "../../../platform/include/device_constants.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <numeric>

namespace devsim {

namespace {

namespace protocol = device::protocol;
using Window = protocol::WindowSnapshot;
using Windows = std::vector<Window>;

// Turns the reply into an exit code: ask_device has already reported a lost connection or an error
// text, so an empty result needs no message here.
int key_request(const std::filesystem::path& root, protocol::HardwareKey key,
                const std::string& text) {
    return ask_device(root, protocol::ToolKeyRequest{key, device::to_utf16(text)}) ? 0 : 1;
}

// The device's top-level windows, topmost first.
std::optional<Windows> windows_of(DeviceConnection& connection) {
    // Says nothing when the connection is lost: some callers report that, while why_not_tappable
    // turns it into a reason inside a longer message.
    auto reply = connection.transact(protocol::QueryRequest{protocol::QueryTopic::Windows, 0});
    if (!reply) {
        return std::nullopt;
    }
    return std::move(reply->windows);
}

// The match is exact, case included, and with duplicate texts the topmost window wins because the
// list is in that order. The pointer leads into the caller's list and is valid only as long as
// that list.
const Window* top_level_with_text(const Windows& windows, const std::string& text) {
    for (const auto& window : windows) {
        if (device::to_utf8(window.text) == text) {
            return &window;
        }
    }
    return nullptr;
}

// Searches depth first: a child's own number is tested, then everything below it, then its next
// sibling. When a number occurs twice, the first in that order is taken. The window passed in is
// never tested itself, and the result points into its tree.
const Window* descendant_with_id(const Window& window, long long id) {
    for (const auto& child : window.children) {
        if (static_cast<long long>(child.control_id) == id) {
            return &child;
        }
        if (const Window* deeper = descendant_with_id(child, id)) {
            return deeper;
        }
    }
    return nullptr;
}

// A control's number: a 32-bit number.
std::optional<long long> parse_id(const std::string& text) {
    auto value = parse_number(text);
    // Negative numbers are refused rather than wrapped: -1 gives nothing, while 0xFFFFFFFF is
    // taken as 4294967295.
    if (!value || *value < 0 || *value > 0xFFFFFFFFll) {
        return std::nullopt;
    }
    return value;
}

// The top-level window with this text, or a message and nothing.
std::optional<Window> top_level_or_report(DeviceConnection& connection, const std::string& text) {
    auto windows = windows_of(connection);
    if (!windows) {
        report_lost(connection);
        return std::nullopt;
    }
    const Window* window = top_level_with_text(*windows, text);
    if (window == nullptr) {
        report("no top-level window with the text \"" + text + "\"");
        return std::nullopt;
    }
    // Returns a copy, children included, because the list the pointer leads into ends with this
    // function.
    return *window;
}

int report_bad_id(const std::string& control_id) {
    std::cerr << "devsim: CONTROL-ID is a control's number (decimal or 0x hexadecimal), not \""
              << control_id << "\"\n";
    return 2;
}

// The visible control with this id anywhere under the top-level window with this text, or a
// message and nothing.
std::optional<Window> visible_control_or_report(DeviceConnection& connection,
                                                const std::string& window_text, long long id,
                                                const std::string& control_id) {
    auto window = top_level_or_report(connection, window_text);
    if (!window) {
        return std::nullopt;
    }
    // Only the first control with the number counts: if that one is hidden, the search does not go
    // on to a visible one with the same number.
    const Window* control = descendant_with_id(*window, id);
    if (control == nullptr) {
        report("\"" + window_text + "\" has no control " + control_id);
        return std::nullopt;
    }
    if (!control->visible) {
        report("control " + control_id + " of \"" + window_text + "\" is hidden");
        return std::nullopt;
    }
    return *control;
}

// The right and bottom edges lie outside, so windows side by side never both hold a point: with
// left 0 and right 240, x 239 is inside and 240 is not.
bool holds_point(const Window& window, int x, int y) {
    const auto& rect = window.rect;
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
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
    const auto display = status->status.value_or(protocol::DeviceStatus{}).display;
    if (x < 0 || y < 0 || x >= display.width || y >= display.height) {
        return "the point is off the screen";
    }
    // The list runs from the top down, so the first visible window holding the point is the one
    // that decides. If it carries the wanted text the tap would reach it; otherwise it is named as
    // the cover, even when the wanted window lies right below. Windows are compared by text, not
    // by handle.
    for (const auto& window : *windows) {
        if (!window.visible || !holds_point(window, x, y)) {
            continue;
        }
        if (device::to_utf8(window.text) == window_text) {
            return std::nullopt;
        }
        return "it is covered by " + device::to_utf8(window.class_name) + " \"" +
               device::to_utf8(window.text) + "\" (hwnd " + std::to_string(window.handle) + ")";
    }
    return "the point lies outside the window";
}

// The visible control of that id under the top-level window with that text, with the connection
// it was found on; the exit code of the failure, said on stderr, when there is none.
struct FoundControl {
    // Handed on with the control so that the caller's next requests go out on it instead of a new
    // connection.
    DeviceConnection connection;
    Window control;
};
device::Result<FoundControl> find_control(const std::filesystem::path& root,
                                          const std::string& window_text,
                                          const std::string& control_id) {
    auto id = parse_id(control_id);
    if (!id) {
        // The failure's text stays empty because the message is already out; callers use only the
        // code, 2 here and 1 for the failures below.
        return device::Failure{static_cast<std::uint32_t>(report_bad_id(control_id)), ""};
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return device::Failure{1, ""};
    }
    auto control = visible_control_or_report(*connection, window_text, *id, control_id);
    if (!control) {
        return device::Failure{1, ""};
    }
    return FoundControl{std::move(*connection), std::move(*control)};
}

} // namespace

int press_key(const std::filesystem::path& root, protocol::HardwareKey key) {
    return key_request(root, key, "");
}

int type_text(const std::filesystem::path& root, const std::string& text) {
    // Refused before connecting, as a wrong use of the tool.
    if (text.empty()) {
        std::cerr << "devsim: type needs some TEXT\n";
        return 2;
    }
    return key_request(root, protocol::HardwareKey::Type, text);
}

int click_control(const std::filesystem::path& root, const std::string& window_text,
                  const std::string& control_id) {
    auto found = find_control(root, window_text, control_id);
    if (!found) {
        return static_cast<int>(found.failure().code);
    }
    auto& [connection, control] = *found;
    const auto& rect = control.rect;
    // Midpoints without overflow: a window may reach the ends of the coordinate range.
    int x = std::midpoint(rect.left, rect.right);
    // The control's rectangle is used as it stands, in the same coordinates as the screen size and
    // the window rectangles it is checked against next.
    int y = std::midpoint(rect.top, rect.bottom);
    if (auto hidden = why_not_tappable(connection, window_text, x, y)) {
        report("control " + control_id + " of \"" + window_text + "\" cannot be tapped at (" +
               std::to_string(x) + ", " + std::to_string(y) + "): " + *hidden);
        return 1;
    }
    return tap_on(connection, x, y, 1);
}

int select_item(const std::filesystem::path& root, const std::string& window_text,
                const std::string& control_id, const std::string& item_text, bool double_tap) {
    auto control = find_control(root, window_text, control_id);
    if (!control) {
        return static_cast<int>(control.failure().code);
    }
    auto& [connection, list] = *control;
    if (!list.list_box) {
        report("control " + control_id + " of \"" + window_text + "\" is not a list box");
        return 1;
    }
    const auto& items = list.list_box->items;
    // Of several items with the same text, the first is chosen.
    auto found = std::find_if(items.begin(), items.end(), [&item_text](const auto& item) {
        return device::to_utf8(item) == item_text;
    });
    if (found == items.end()) {
        report("the list has no item \"" + item_text + "\"");
        return 1;
    }
    auto index = static_cast<int>(found - items.begin());
    const auto& rect = list.rect;
    int item_height = list.list_box->item_height;
    // Counts only rows that fit whole, and at least one for a list lower than a row: 100 pixels
    // with rows of 18 give 5, so with top 0 the items 0 to 4 need no scrolling.
    int rows = std::max(1, (rect.bottom - rect.top) / item_height);
    int top = list.list_box->top_index;
    if (index < top || index >= top + rows) {
        // The list holds its top to the last full page: ask where it went.
        auto hwnd = list.handle;
        if (!ask_on(connection, protocol::ToolSendRequest{hwnd, LB_SETTOPINDEX,
                                                          static_cast<std::uint64_t>(index), 0})) {
            return 1;
        }
        // The top must be read back, since it may differ from the index asked for. With 10 items
        // and 5 rows, asking for 7 leaves the top at 5; counting from 7 would tap the wrong row.
        auto placed = ask_on(connection, protocol::ToolSendRequest{hwnd, LB_GETTOPINDEX, 0, 0});
        if (!placed) {
            return 1;
        }
        top = static_cast<int>(placed->result);
    }
    int x = std::midpoint(rect.left, rect.right);
    // Aims at the middle of the item's row, counted from the top row: with the list's top edge at
    // 40, rows of 18, top 5 and index 7, y is 40 + 2 * 18 + 9 = 85.
    int y = rect.top + (index - top) * item_height + item_height / 2;
    return tap_on(connection, x, y, double_tap ? 2 : 1);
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
    // Success means the device answered the message, not that the window is gone: a program may
    // handle WM_CLOSE without closing.
    return ask_on(*connection, protocol::ToolSendRequest{window->handle, WM_CLOSE, 0, 0}) ? 0 : 1;
}

} // namespace devsim

namespace devsim {

namespace {

// Given the list from windows_of, this is the frontmost visible window of the kind, which is how
// the menu code picks one popup when several are open.
const Window* first_window_of_kind(const Windows& windows, protocol::WindowKind kind) {
    for (const auto& window : windows) {
        if (window.kind == kind && window.visible) {
            return &window;
        }
    }
    return nullptr;
}

// Looks at direct children only, unlike descendant_with_id, and takes the first whose text matches
// exactly.
const Window* child_with_text(const Window& window, const std::string& text) {
    for (const auto& child : window.children) {
        if (device::to_utf8(child.text) == text) {
            return &child;
        }
    }
    return nullptr;
}

// Builds the list shown in error messages: children OK and Menu give "OK", "Menu" with their
// quotes, and a window without children gives none.
std::string texts_of_children(const Window& window) {
    std::string texts;
    for (const auto& child : window.children) {
        texts += (texts.empty() ? "\"" : ", \"") + device::to_utf8(child.text) + "\"";
    }
    return texts.empty() ? "none" : texts;
}

int tap_middle(DeviceConnection& connection, const Window& window) {
    const auto& rect = window.rect;
    return tap_on(connection, std::midpoint(rect.left, rect.right),
                  std::midpoint(rect.top, rect.bottom), 1);
}

// The label's soft key on the front menu bar, tapped unless its popup is open already.
int tap_soft_key(DeviceConnection& connection, const std::string& label) {
    auto windows = windows_of(connection);
    if (!windows) {
        return report_lost(connection);
    }
    const Window* bar = first_window_of_kind(*windows, protocol::WindowKind::MenuBar);
    if (bar == nullptr) {
        report("no menu bar shows");
        return 1;
    }
    const Window* key = child_with_text(*bar, label);
    if (key == nullptr) {
        report("the menu bar has no key \"" + label + "\" (its keys: " + texts_of_children(*bar) +
               ")");
        return 1;
    }
    const Window* popup = first_window_of_kind(*windows, protocol::WindowKind::MenuPopup);
    // An open popup is matched to its key by its window text. Success without a tap lets
    // choose_menu go straight on to the next label.
    if (popup != nullptr && device::to_utf8(popup->text) == label) {
        return 0;
    }
    return tap_middle(connection, *key);
}

int tap_popup_item(DeviceConnection& connection, const std::string& label) {
    auto windows = windows_of(connection);
    if (!windows) {
        return report_lost(connection);
    }
    const Window* popup = first_window_of_kind(*windows, protocol::WindowKind::MenuPopup);
    if (popup == nullptr) {
        report("no popup is open for \"" + label + "\"");
        return 1;
    }
    const Window* item = child_with_text(*popup, label);
    if (item == nullptr) {
        report("the popup has no item \"" + label + "\" (its items: " + texts_of_children(*popup) +
               ")");
        return 1;
    }
    // Checked before tapping, so that a disabled item ends in a message instead of a tap reported
    // as success.
    if (!item->enabled) {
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
    // The first label names a soft key, the later ones items of the frontmost popup: Menu, Tools,
    // Options taps the key Menu, then Tools, then looks for Options in whatever popup is in front
    // by then. The windows are asked for anew at every label because the tap before may have
    // changed them. The first failure ends the walk and leaves open what is already open; without
    // labels nothing is tapped and the result is 0.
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
