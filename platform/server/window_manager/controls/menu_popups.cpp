/*
 * Opens, places, steers and closes the one menu popup that a soft key brings up. The device keeps
 * the popup's handle, and the state on that window says which bar, key, owner and menu it belongs
 * to; a popup counts as open only while both are there. A tap on an item and the Enter key end in
 * the same step, which closes the popup and then sends WM_COMMAND. Closing drops the handle and
 * the state before the window is destroyed, so code that runs meanwhile finds no popup open.
 */
#include "menu_popups.h"

#include "builtin_controls.h"
#include "controls.h"
#include "press.h"

#include "../../core/platform_windows.h"
#include "../../core/sent_messages.h"
#include "../../core/window_life.h"

#include "../../../common/text.h"
#include "../../../include/device_constants.h"

namespace device::server {

namespace {

// Kept as the control of the popup's window. It holds handles and not pointers, so the menu and
// the windows are looked up when needed and may be gone by then.
struct PopupState {
    std::uint64_t bar = 0;
    std::uint64_t key = 0; // the soft key it opened from
    std::uint64_t owner = 0;
    MenuHandle menu = 0;
    // An index into the menu's items. The menu can shrink while the popup is open, so it needs a
    // check against the size before use; it is empty when no item can be chosen.
    std::optional<std::size_t> highlighted; // the item the keys have reached
};

// A null result is what menu_popup_takes_key and close_menu_popup_for_tap take to mean that no
// popup is open.
PopupState* open_state(Device& device) {
    return state_of<PopupState>(device, device.menus.open_popup);
}

Json items_json(const Menu& menu) {
    Json items = Json::array();
    for (const auto& item : menu.items) {
        items.push_back(
            {{"id", item.id}, {"text", to_utf8(item.text)}, {"enabled", is_selectable(item)}});
    }
    return items;
}

// The next item that can be chosen from the highlighted one in `step`'s direction, round the
// end; none when no item can be chosen.
std::optional<std::size_t> next_selectable(const Menu& menu, std::optional<std::size_t> from,
                                           int step) {
    auto count = static_cast<std::ptrdiff_t>(menu.items.size());
    // With no highlight the search starts just outside the list, at -1 going down or at count
    // going up, so the first step lands on the first or the last item.
    std::ptrdiff_t place = from ? static_cast<std::ptrdiff_t>(*from) : (step > 0 ? -1 : count);
    // As many tries as items reach each one once, the starting item last, so a lone choice is
    // found again. An empty menu skips the loop and with it the division by count.
    for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
        // The remainder of a negative number is negative in C++, hence the added count: going up
        // from item 0 of 4, -1 % 4 is -1, plus 4 is 3, the last item. A highlight beyond a
        // shrunken menu is brought back into range too.
        place = ((place + step) % count + count) % count;
        if (is_selectable(menu.items[static_cast<std::size_t>(place)])) {
            return static_cast<std::size_t>(place);
        }
    }
    return std::nullopt;
}

// Needs an open popup, as the state is used without a check: choose_item compares the parent with
// the open popup first, and menu_popup_takes_key has already found the state.
void choose(Device& device, std::uint32_t command, std::function<void()> done) {
    // Read before closing, which resets the state that holds it.
    WindowHandle owner = open_state(device)->owner;
    close_menu_popup(device, command);
    send_in_order(device, {{owner, WM_COMMAND, command, 0}}, std::move(done));
}

// A tap on a popup's item chooses it, when it can be chosen and its popup is the open one.
void choose_item(Device& device, const Window& item, std::function<void()> done) {
    // A tap on an item of a popup that has been closed or replaced has no effect, but done still
    // has to run.
    if (item.parent != device.menus.open_popup) {
        done();
        return;
    }
    choose(device, static_cast<std::uint32_t>(item.control_id), std::move(done));
}

// Reads the menu and not the item windows, so later changes to the menu show here. When the menu
// is gone nothing is filled in.
void snapshot_menu_popup(const Device& device, const Window& popup,
                         protocol::WindowSnapshot& snapshot) {
    const auto* state = state_of<PopupState>(popup);
    const Menu* menu = state != nullptr ? device.menus.find(state->menu) : nullptr;
    if (menu == nullptr) {
        return;
    }
    protocol::MenuPopupSnapshot shown;
    shown.owner = state->owner;
    shown.menu = state->menu;
    for (const auto& item : menu->items) {
        shown.items.push_back({item.id, is_separator(item) ? u"" : item.text, is_selectable(item),
                               (item.flags & MF_CHECKED) != 0, is_separator(item),
                               item.submenu.has_value()});
    }
    if (state->highlighted) {
        shown.highlighted = static_cast<std::int32_t>(*state->highlighted);
    }
    snapshot.menu_popup = std::move(shown);
}

} // namespace

// Looks up key, bar and menu first, so if one is missing a popup already open stays as it is.
void open_menu_popup(Device& device, WindowHandle bar, WindowHandle key_window, WindowHandle owner,
                     MenuHandle menu_handle) {
    const Window* key = device.windows.inspect(key_window);
    const Window* bar_window = device.windows.inspect(bar);
    const Menu* menu = device.menus.find(menu_handle);
    if (key == nullptr || bar_window == nullptr || menu == nullptr) {
        return;
    }
    close_menu_popup(device, std::nullopt);
    auto count = static_cast<std::int32_t>(menu->items.size());
    // The popup and its items are created with the bar's process id.
    pid_t pid = bar_window->owner_pid;

    Window popup = window_running(device, menu_popup_control, key->text, pid);
    // Opened by a key or by the stylus, the popup shows its first choice highlighted.
    popup.control =
        PopupState{bar, key_window, owner, menu_handle, next_selectable(*menu, std::nullopt, 1)};
    popup.style = WS_POPUP | WS_VISIBLE;
    popup.ex_style = WS_EX_TOPMOST;
    popup.owner = owner;
    Json fields;
    fields["owner"] = owner;
    fields["text"] = to_utf8(key->text);
    fields["items"] = items_json(*menu);
    WindowHandle handle = create_platform_window(device, std::move(popup));
    // Separators get a child as well, so the rows on screen match the menu's items one for one. An
    // item that cannot be chosen becomes a disabled window.
    for (std::int32_t row = 0; row < count; ++row) {
        const MenuItem& item = menu->items[static_cast<std::size_t>(row)];
        Window child =
            window_running(device, menu_item_control, is_separator(item) ? u"" : item.text, pid);
        child.style = WS_CHILD | WS_VISIBLE | (is_selectable(item) ? 0u : WS_DISABLED);
        child.parent = handle;
        child.control_id = item.id;
        device.windows.create(std::move(child));
    }
    // Has to come after the items are created and before place_menu_popup, which finds the popup
    // through this handle and counts its children.
    device.menus.open_popup = handle;
    place_menu_popup(device);
    fields["hwnd"] = handle;
    device.log.record("menu-opened", std::move(fields));
}

// Works from the present rectangles of the bar and the key, so after a turn of the screen those
// have to be laid out first.
void place_menu_popup(Device& device) {
    Window* popup = device.windows.find(device.menus.open_popup);
    const auto* state = popup != nullptr ? state_of<PopupState>(*popup) : nullptr;
    const Window* key = state != nullptr ? device.windows.find(state->key) : nullptr;
    const Window* bar = state != nullptr ? device.windows.find(state->bar) : nullptr;
    if (key == nullptr || bar == nullptr) {
        return;
    }
    const Display& display = device.settings().display;
    std::int32_t item_height = display.menu_bar_height;
    auto count = static_cast<std::int32_t>(popup->children.size());
    std::int32_t width = display.width / 2;
    // The popup is half the screen wide and moves left when it would pass the right edge: on 240
    // it is 120 wide, so a key at 160 gives 280, too far, and the popup starts at 120. The key's
    // left counts from the bar, which itself starts at 0.
    std::int32_t left =
        key->rect.left + width > display.width ? display.width - width : key->rect.left;
    std::int32_t bottom = bar->rect.top;
    // Grows upward from the bar, one bar height per item: with the bar's top at 294, three items
    // of 26 put the popup's top at 216. The items' own rectangles count from the popup's corner.
    popup->rect = {left, bottom - count * item_height, left + width, bottom};
    for (std::int32_t row = 0; row < count; ++row) {
        if (Window* item = device.windows.find(popup->children[static_cast<std::size_t>(row)])) {
            item->rect = {0, row * item_height, width, (row + 1) * item_height};
        }
    }
}

// Asks for the state and not just the handle, so a handle whose window has lost its state gives 0.
WindowHandle open_menu_popup_window(const Device& device) {
    return state_of<PopupState>(device, device.menus.open_popup) != nullptr
               ? device.menus.open_popup
               : 0;
}

// press_soft_key compares this menu with the key's own popup to recognise a second press.
std::optional<std::pair<WindowHandle, MenuHandle>> open_menu_popup_source(const Device& device) {
    const auto* state = state_of<PopupState>(device, device.menus.open_popup);
    if (state == nullptr) {
        return std::nullopt;
    }
    return std::pair{static_cast<WindowHandle>(state->bar), state->menu};
}

// The command is only written to the log; sending it is up to choose. May be called with no popup
// open.
void close_menu_popup(Device& device, std::optional<std::uint32_t> command) {
    WindowHandle popup = open_menu_popup_window(device);
    device.menus.open_popup = 0;
    if (popup == 0) {
        return;
    }
    device.windows.find(popup)->control.reset(); // closed: no longer open while it goes
    Json fields;
    fields["hwnd"] = popup;
    fields["command"] = command ? Json(*command) : Json(nullptr);
    device.log.record("menu-closed", std::move(fields));
    destroy_window(device, popup, [] {});
}

bool close_menu_popup_for_tap(Device& device, WindowHandle target) {
    const PopupState* state = open_state(device);
    // Null when the target is no window; there is then no parent to compare with the bar.
    const Window* tapped = device.windows.inspect(target);
    if (state == nullptr || device.windows.is_within(target, device.menus.open_popup) ||
        (tapped != nullptr && tapped->parent == state->bar)) {
        return false; // the popup's own items, and the keys of its bar, which act themselves
    }
    close_menu_popup(device, std::nullopt);
    return true;
}

// On false, done has not been called and the key is still the caller's to handle; on true, done
// has been run or passed on.
bool menu_popup_takes_key(Device& device, std::uint32_t key, std::function<void()> done) {
    PopupState* state = open_state(device);
    const Menu* menu = state != nullptr ? device.menus.find(state->menu) : nullptr;
    if (menu == nullptr) {
        return false;
    }
    if (key == VK_RETURN) {
        // The menu may have changed since the popup opened: only an item that can still be
        // chosen is.
        auto highlighted = state->highlighted;
        // When the highlighted item will not do, Enter closes the popup without a command and
        // still counts as taken.
        if (!highlighted || *highlighted >= menu->items.size() ||
            !is_selectable(menu->items[*highlighted])) {
            close_menu_popup(device, std::nullopt);
            done();
            return true;
        }
        choose(device, menu->items[*highlighted].id, std::move(done));
        return true;
    }
    // Whatever is neither Enter nor VK_UP moves down, so the caller has to pass only the keys
    // meant for a popup.
    state->highlighted = next_selectable(*menu, state->highlighted, key == VK_UP ? -1 : 1);
    done();
    return true;
}

// The popup itself only holds its items; its item procedure does the choosing.
const ControlDescriptor menu_popup_control{.kind = protocol::WindowKind::MenuPopup,
                                           .class_name = u"MenuPopup",
                                           .procedure = run_default_procedure,
                                           .snapshot = snapshot_menu_popup,
                                           .goes_with_owner = true};
const ControlDescriptor menu_item_control{.kind = protocol::WindowKind::MenuItem,
                                          .class_name = u"MenuItem",
                                          .procedure = run_press_procedure<choose_item>};

} // namespace device::server
