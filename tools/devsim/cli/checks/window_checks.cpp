// expect window and expect control: the window tree as the device gives it now.
#include "checks.h"

#include "../../commands/input.h"
#include "../../device/requests.h"

#include "../../../../platform/common/text.h"

#include <map>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;
using Window = protocol::WindowSnapshot;

std::optional<std::vector<Window>> top_level_windows(const fs::path& root) {
    CollectedReports reports;
    auto reply = ask_device(root, protocol::QueryRequest{protocol::QueryTopic::Windows, 0});
    if (!reply) {
        return std::nullopt;
    }
    // The reply is local to this function, so its window tree is moved out rather than copied.
    return std::move(reply->windows);
}

// Depth first: a child is compared before its own children, and its whole subtree before its next
// sibling, so of several controls with one id the first in that order is found. The window passed
// in is not compared itself. The pointer leads into that window's tree and lasts only as long as
// it does.
const Window* descendant_with_id(const Window& window, unsigned long long id) {
    for (const auto& child : window.children) {
        if (child.control_id == id) {
            return &child;
        }
        if (const Window* deeper = descendant_with_id(child, id)) {
            return deeper;
        }
    }
    return nullptr;
}

// A state outside the three known ones is given as its number, so 3 reads "3" in the failure
// message.
std::string checked_word(std::uint32_t state) {
    static const std::map<std::uint32_t, std::string> words = {
        {0, "unchecked"}, {1, "checked"}, {2, "indeterminate"}};
    auto found = words.find(state);
    return found == words.end() ? std::to_string(state) : found->second;
}

// The field of a control as `expect control` names it, as text; nothing for a field the
// control does not have.
std::optional<std::string> field_of(const Window& control, const std::string& field) {
    if (field == "text") {
        return device::to_utf8(control.text);
    }
    if (field == "enabled") {
        return control.enabled ? "true" : "false";
    }
    // A control without a check state falls through to the end and so has no such field, which is
    // different from being "unchecked".
    if (field == "checked" && control.checked) {
        return checked_word(*control.checked);
    }
    if (field == "selection" && control.list_box) {
        const auto& list = *control.list_box;
        // A negative index or one past the items counts as no selection and gives an empty text,
        // so an expected VALUE of "" passes for a list box with nothing selected.
        bool any =
            list.selected >= 0 && static_cast<std::size_t>(list.selected) < list.items.size();
        return any ? device::to_utf8(list.items[static_cast<std::size_t>(list.selected)]) : "";
    }
    return std::nullopt;
}

} // namespace

CheckFailure check_window(const fs::path& root, const CheckWords& words) {
    if (words.size() != 1) {
        return "expect window takes the window's TEXT-OR-CLASS";
    }
    auto windows = top_level_windows(root);
    if (!windows) {
        return "the device did not answer";
    }
    for (const auto& window : *windows) {
        // A message box is known by its caption too, as a person reads it.
        bool caption =
            window.message_box && device::to_utf8(window.message_box->caption) == words[0];
        // Visibility applies to all three ways of matching: a hidden window with the right text,
        // class or caption does not count.
        if (window.visible && (device::to_utf8(window.text) == words[0] ||
                               device::to_utf8(window.class_name) == words[0] || caption)) {
            return std::nullopt;
        }
    }
    return "no window \"" + words[0] + "\" shows";
}

CheckFailure check_control(const fs::path& root, const CheckWords& words) {
    if (words.size() != 4) {
        return "expect control takes WINDOW ID FIELD VALUE (FIELD: text, checked, selection, "
               "enabled)";
    }
    // std::tie holds references, so these four names refer to the caller's words without copying
    // them.
    const auto& [window_text, id_text, field, expected] =
        std::tie(words[0], words[1], words[2], words[3]);
    // A negative id is refused here because the cast below would turn -1 into the largest unsigned
    // value.
    auto id = parse_number(id_text);
    if (!id || *id < 0) {
        return "\"" + id_text + "\" is no control id";
    }
    auto windows = top_level_windows(root);
    if (!windows) {
        return "the device did not answer";
    }
    // The first window with the text decides the result: when it lacks the control or the value
    // differs, a later window of the same text is not tried. Visibility plays no part here, unlike
    // in check_window.
    for (const auto& window : *windows) {
        if (device::to_utf8(window.text) != window_text) {
            continue;
        }
        const Window* control = descendant_with_id(window, static_cast<unsigned long long>(*id));
        if (control == nullptr) {
            return "\"" + window_text + "\" has no control " + id_text;
        }
        auto value = field_of(*control, field);
        if (!value) {
            return "control " + id_text + " of \"" + window_text + "\" has no field " + field +
                   " (text, checked, selection, enabled)";
        }
        if (*value != expected) {
            return "control " + id_text + " of \"" + window_text + "\": " + field + " is \"" +
                   *value + "\", not \"" + expected + "\"";
        }
        return std::nullopt;
    }
    return "no top-level window with the text \"" + window_text + "\"";
}

} // namespace devsim
