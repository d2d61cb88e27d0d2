// What the device tool shows of the platform's own windows beside the common fields; the
// fields are listed in docs/device-tool.md.
#include "controls.h"
#include "builtin_classes.h"
#include "builtin_procedures.h"
#include "window_state_changes.h"

#include "../common/text.h"
#include "../include/shell_constants.h"

namespace device::server {

namespace {

// An open_popup of 0 means that no popup is open and is written as null, so the tool never shows 0
// as a handle. The soft keys keep the bar's order.
Json menu_bar_json(const MenuBarState& state) {
    Json keys = Json::array();
    for (const auto& key : state.soft_keys) {
        keys.push_back({{"text", to_utf8(key.label)},
                        {"command", key.command},
                        {"has_popup", key.popup.has_value()}});
    }
    // The two flags are tested separately, so both can be true at once.
    return {{"owner", state.owner},
            {"soft_keys", std::move(keys)},
            {"back_key",
             {{"no_default", (state.back_key_flags & SHMBOF_NODEFAULT) != 0},
              {"notify", (state.back_key_flags & SHMBOF_NOTIFY) != 0}}},
            {"open_popup", state.open_popup != 0 ? Json(state.open_popup) : Json(nullptr)}};
}

} // namespace

// Passing the fixed kind Default, whatever the window's own kind is, keeps a control that hands on
// a message from being called again with it.
void run_default_procedure(Device& device, WindowHandle window, std::uint32_t message,
                           std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                           CallCompletion done) {
    run_builtin_procedure(device, BuiltinProcedure::Default, window, message, wparam, lparam,
                          std::move(data), std::move(done));
}

// The kind is taken from the bottom of the window's chain, and the state from the map for that
// kind. Entries are looked up with find because the device is const and showing a window must not
// create state for it.
void add_control_fields(const Device& device, const Window& window, Json& json) {
    const auto& controls = device.controls;
    switch (builtin_kind_of(device, window)) {
        case BuiltinProcedure::Button: {
            auto state = controls.buttons.find(window.handle);
            // A button without an entry yet is shown as unchecked, 0; an edit control likewise
            // falls back to the default limit.
            json["checked"] = state != controls.buttons.end() ? state->second.check : 0;
            break;
        }
        case BuiltinProcedure::Edit: {
            auto state = controls.edits.find(window.handle);
            json["limit"] =
                state != controls.edits.end() ? state->second.limit : default_edit_limit;
            break;
        }
        case BuiltinProcedure::Dialog: {
            auto state = controls.dialogs.find(window.handle);
            if (state != controls.dialogs.end()) {
                // The test is whether a result has been set, not its value, so a dialog ended with
                // result 0 also counts as ended.
                json["dialog"] = {{"owner", state->second.owner},
                                  {"done_button", state->second.done_button},
                                  {"ended", state->second.result.has_value()}};
            }
            break;
        }
        case BuiltinProcedure::MenuBar:
            if (auto state = controls.menu_bars.find(window.handle);
                state != controls.menu_bars.end()) {
                json["menu_bar"] = menu_bar_json(state->second);
            }
            break;
        case BuiltinProcedure::TaskbarButton:
            if (auto state = controls.taskbar_buttons.find(window.handle);
                state != controls.taskbar_buttons.end()) {
                json["target"] = state->second.dialog;
            }
            break;
        default:
            break;
    }
    // This stands outside the switch because scroll state depends only on an entry for the handle:
    // a window of any kind can have one.
    if (auto bar = controls.scroll_bars.find(window.handle); bar != controls.scroll_bars.end()) {
        const auto& info = bar->second.info;
        json["scroll"] = {{"min", info.minimum},
                          {"max", info.maximum},
                          {"page", info.page},
                          {"pos", info.position},
                          {"visible", bar->second.visible}};
    }
    // The taskbar shows the foreground window's caption.
    if (window.class_name == u"HHTaskBar") {
        // With no foreground window to be found, the title is an empty string and the field is
        // still present.
        const Window* foreground = device.windows.find(device.windows.foreground);
        json["title"] = foreground != nullptr ? to_utf8(foreground->text) : "";
    }
}

} // namespace device::server
