/*
 * Builds the soft-key bar of an owner window, presses its keys, handles the Back key and answers
 * the bar's messages. The bar's window carries a state with the stored menu and the list of keys,
 * and each key is also a child window that the list names by handle, so a tap finds its entry
 * through the child's parent. A press leads either straight to WM_COMMAND or through
 * WM_INITMENUPOPUP to the popup code, which keeps the open popup that this code asks about before
 * it acts. Sends take a continuation, so the state is looked up again after the owner has had its
 * message.
 */
#include "menu_bars.h"

#include "builtin_controls.h"
#include "controls.h"
#include "menu_popups.h"
#include "press.h"

#include "../../core/message_words.h"
#include "../../core/platform_windows.h"
#include "../../core/sent_messages.h"

#include "../../../common/text.h"
#include "../../../include/device_constants.h"
#include "../../../include/shell_constants.h"

namespace device::server {

namespace {

// What a press needs to know of one key, kept apart from its child window. Without a popup the
// owner gets the command; with one it gets the popup's handle and popup_index instead.
struct SoftKey {
    std::u16string label;
    std::uint32_t command = 0;
    std::uint8_t state = 0;
    std::uint8_t style = 0;
    // Empty when the request gave no index, when the index lies beyond the menu's items, or when
    // that item has no submenu.
    std::optional<MenuHandle> popup;
    std::uint16_t popup_index = 0;
    std::uint64_t window = 0; // its button on the bar
};

// Lives as the control of the bar's window. A null result from state_of is how the functions here
// tell that a handle is not, or no longer, a bar.
struct MenuBarState {
    std::uint64_t owner = 0;
    std::optional<MenuHandle> menu;
    std::vector<SoftKey> soft_keys;
    // SHCMBM_OVERRIDEKEY for the Back key: SHMBOF_NODEFAULT and SHMBOF_NOTIFY as set now.
    std::uint32_t back_key_flags = 0;
};

// The bar's popup, if it is the one open now.
bool shows_popup(const Device& device, WindowHandle bar) {
    // The source names a bar and a menu; only the bar is compared, so the popup of any of its keys
    // matches.
    auto source = open_menu_popup_source(device);
    return source && source->first == bar;
}

// Turns a key's window into its place in the list, which is how press_soft_key addresses keys.
std::optional<std::size_t> key_index_of(const MenuBarState& state, WindowHandle key_window) {
    for (std::size_t index = 0; index < state.soft_keys.size(); ++index) {
        if (state.soft_keys[index].window == key_window) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace

// The owner is checked and the menu stored before a window is made, so either failure leaves no
// bar behind. The bar's window comes before the keys, which need its handle as their parent, and
// its state is attached last, when the key windows are known.
Result<WindowHandle> create_menu_bar(Device& device, pid_t caller,
                                     const protocol::CreateMenuBarRequest& request) {
    const Window* owner = device.windows.inspect(request.owner);
    if (owner == nullptr) {
        return Failure{ERROR_INVALID_WINDOW_HANDLE, "the menu bar's owner is no window"};
    }
    const Display& display = device.settings().display;
    MenuBarState state;
    state.owner = request.owner;
    auto stored = device.menus.store(request.menu);
    if (!stored) {
        return stored.failure();
    }
    MenuHandle menu = *stored;
    state.menu = menu;

    Window bar = window_running(device, menu_bar_control, u"", caller);
    bar.style = WS_POPUP | ((request.flags & SHCMBF_HIDDEN) != 0 ? 0u : WS_VISIBLE);
    bar.ex_style = WS_EX_TOPMOST;
    bar.owner = request.owner;
    // A strip over the full width that ends at the bottom edge: on a display of 240 by 320 with a
    // bar height of 26 it is {0, 294, 240, 320}.
    bar.rect = {0, display.height - display.menu_bar_height, display.width, display.height};
    WindowHandle handle = create_platform_window(device, std::move(bar));

    auto count = static_cast<std::int32_t>(request.soft_keys.size());
    // A key's popup_index counts into these top-level items of the menu just stored.
    const auto& top_items = device.menus.by_handle.at(menu).items;
    for (std::int32_t index = 0; index < count; ++index) {
        const auto& key = request.soft_keys[static_cast<std::size_t>(index)];
        Window button = window_running(device, soft_key_control, key.label, caller);
        button.control = Press{};
        button.style = WS_CHILD | ((key.state & TBSTATE_HIDDEN) != 0 ? 0u : WS_VISIBLE) |
                       ((key.state & TBSTATE_ENABLED) != 0 ? 0u : WS_DISABLED);
        button.parent = handle;
        button.control_id = key.command;
        // Multiplying before dividing makes neighbours share an edge and the last key end at the
        // full width: three keys on 320 get 0 to 106, 106 to 213 and 213 to 320. With no keys the
        // loop is not entered, so count is not zero here.
        button.rect = {index * display.width / count, 0, (index + 1) * display.width / count,
                       display.menu_bar_height};
        SoftKey stored{key.label, key.command,  key.state,
                       key.style, std::nullopt, key.popup_index.value_or(0),
                       0};
        // An index past the end is not refused; the key stays without a popup and sends its
        // command.
        if (key.popup_index && *key.popup_index < top_items.size()) {
            stored.popup = top_items[*key.popup_index].submenu;
        }
        stored.window = device.windows.create(std::move(button)).handle;
        state.soft_keys.push_back(std::move(stored));
    }
    // The bar was moved into its creation, so it is found again by handle. Before this line
    // find_menu_bar passes it over and its messages take the default path.
    device.windows.find(handle)->control = std::move(state);
    return handle;
}

// A bar that is being destroyed does not count, so an older bar of the same owner can be found
// while the newer one goes.
WindowHandle find_menu_bar(const Device& device, WindowHandle owner) {
    WindowHandle found = 0;
    for (WindowHandle bar : device.windows.all()) {
        const Window* window = device.windows.inspect(bar);
        const auto* state = state_of<MenuBarState>(*window);
        if (state != nullptr && state->owner == owner && !window->destroying) {
            found = bar; // handles grow: the last one is the newest
        }
    }
    return found;
}

std::size_t soft_key_count(const Device& device, WindowHandle bar) {
    const auto* state = state_of<MenuBarState>(device, bar);
    return state != nullptr ? state->soft_keys.size() : 0;
}

// A popup of another bar stays open. Passing no command makes the log show it as closed without a
// choice.
bool close_open_popup(Device& device, WindowHandle bar) {
    if (bar == 0 || !shows_popup(device, bar)) {
        return false;
    }
    close_menu_popup(device, std::nullopt);
    return true;
}

// Closes the popup this bar has open, then decides what the key does. When nothing is to be sent,
// done runs at once; otherwise it goes along with the send.
void press_soft_key(Device& device, WindowHandle bar, std::size_t index,
                    std::function<void()> done) {
    const auto* state = state_of<MenuBarState>(device, bar);
    if (state == nullptr || index >= state->soft_keys.size()) {
        done();
        return;
    }
    // Has to be read before close_open_popup, after which there is no source left to compare. A
    // key without a popup cannot match, as an empty optional equals no handle.
    auto previous_popup = open_menu_popup_source(device);
    bool had_this_popup = previous_popup && previous_popup->first == bar &&
                          previous_popup->second == state->soft_keys[index].popup;
    // Happens before the key is checked, so pressing a disabled key closes the popup too.
    close_open_popup(device, bar);
    const SoftKey& key = state->soft_keys[index];
    const Window* key_window = device.windows.inspect(key.window);
    if (had_this_popup || key_window == nullptr || !key_window->enabled() ||
        !key_window->visible()) {
        done(); // a second press of a popup's key closes it
        return;
    }
    WindowHandle owner = state->owner;
    if (!key.popup) {
        send_in_order(device, {{owner, WM_COMMAND, key.command, 0}}, std::move(done));
        return;
    }
    auto popup = static_cast<std::int64_t>(*key.popup);
    // The popup opens in the continuation, and open_menu_popup reads the menu's items then, so
    // what the owner changes in the menu while it handles WM_INITMENUPOPUP is what the popup
    // shows.
    send_in_order(
        device, {{owner, WM_INITMENUPOPUP, static_cast<std::uint64_t>(popup), key.popup_index}},
        [&device, bar, index, done] {
            // Only the handle and index are captured, because the bar may have gone while the
            // owner handled the message. In that case no popup opens, but done still runs.
            const auto* now = state_of<MenuBarState>(device, bar);
            if (now != nullptr && index < now->soft_keys.size() && now->soft_keys[index].popup) {
                const SoftKey& pressed = now->soft_keys[index];
                open_menu_popup(device, bar, pressed.window, now->owner, *pressed.popup);
            }
            done();
        });
}

void press_back_key(Device& device, std::function<void()> done) {
    WindowHandle foreground = device.windows.foreground;
    WindowHandle bar = find_menu_bar(device, foreground);
    if (bar != 0 && close_open_popup(device, bar)) {
        done();
        return;
    }
    // Without a bar the flags count as 0: no WM_HOTKEY is sent and a foreground dialog still gets
    // its WM_CLOSE.
    const auto* state = state_of<MenuBarState>(device, bar);
    std::uint32_t flags = state != nullptr ? state->back_key_flags : 0;
    // Ends up with none, one or both messages; when both apply, WM_HOTKEY goes before WM_CLOSE.
    std::vector<SentMessage> sends;
    if (flags & SHMBOF_NOTIFY) {
        // The flag can only be set when a state was found, so state is not null here.
        sends.push_back({state->owner, WM_HOTKEY, 0, pack_words(0, VK_TBACK)});
    }
    if ((flags & SHMBOF_NODEFAULT) == 0 && runs_control(device, foreground, dialog_frame)) {
        sends.push_back({foreground, WM_CLOSE, 0, 0});
    }
    send_in_order(device, std::move(sends), std::move(done));
}

// Each path either calls done with an answer or moves it into the default procedure, not both.
void run_menu_bar_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                            std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                            CallCompletion done) {
    auto* state = state_of<MenuBarState>(device, handle);
    if (state == nullptr) {
        run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                              std::move(done));
        return;
    }
    switch (message) {
        case SHCMBM_OVERRIDEKEY: {
            if (wparam != VK_TBACK) {
                done(answer_with(0)); // only the Back key can be taken over here
                return;
            }
            Words words = unpack_words(lparam);
            std::uint32_t mask = words.low;
            std::uint32_t values = words.high;
            auto& flags = state->back_key_flags;
            // Bits outside the mask keep their value. From flags 1, mask 2 with values 2 gives 3;
            // mask 1 with values 0 then gives 2.
            flags = (flags & ~mask) | (values & mask);
            done(answer_with(1));
            return;
        }
        case SHCMBM_GETSUBMENU:
            // Here lParam is a command, not an index. The first key with that command and a popup
            // wins, a key without a popup is passed over, and 0 means there is none.
            for (const auto& key : state->soft_keys) {
                if (key.command == static_cast<std::uint32_t>(lparam) && key.popup) {
                    done(answer_with(static_cast<std::int64_t>(*key.popup)));
                    return;
                }
            }
            done(answer_with(0));
            return;
        case SHCMBM_GETMENU:
            done(answer_with(state->menu ? static_cast<std::int64_t>(*state->menu) : 0));
            return;
        case WM_NCDESTROY:
            // The bar's menu and its submenus go with it.
            if (state->menu) {
                device.menus.forget_menu(*state->menu);
            }
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
            return;
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

// A tap on a soft key presses it, when its bar still holds it.
void press_key_of_bar(Device& device, const Window& key, std::function<void()> done) {
    // The bar's state holds the list of keys, so the parent is asked rather than the key's own
    // window.
    const auto* bar = state_of<MenuBarState>(device, key.parent);
    auto index = bar != nullptr ? key_index_of(*bar, key.handle) : std::nullopt;
    if (!index) {
        done();
        return;
    }
    press_soft_key(device, key.parent, *index, std::move(done));
}

// A window without the bar's state leaves the snapshot as it was. The open popup is filled in only
// when it belongs to this bar.
void snapshot_menu_bar(const Device& device, const Window& bar,
                       protocol::WindowSnapshot& snapshot) {
    const auto* state = state_of<MenuBarState>(bar);
    if (state == nullptr) {
        return;
    }
    protocol::MenuBarSnapshot menu_bar;
    menu_bar.owner = state->owner;
    for (const auto& key : state->soft_keys) {
        // The label is the one given at creation, taken from the bar's state and not from the key
        // window's text.
        menu_bar.soft_keys.push_back({key.label, key.command, key.popup.has_value()});
    }
    menu_bar.back_key_no_default = (state->back_key_flags & SHMBOF_NODEFAULT) != 0;
    menu_bar.back_key_notify = (state->back_key_flags & SHMBOF_NOTIFY) != 0;
    if (shows_popup(device, bar.handle)) {
        menu_bar.open_popup = open_menu_popup_window(device);
    }
    snapshot.menu_bar = std::move(menu_bar);
}

const ControlDescriptor menu_bar_control{.kind = protocol::WindowKind::MenuBar,
                                         .class_name = u"menu_worker",
                                         .procedure = run_menu_bar_procedure,
                                         .snapshot = snapshot_menu_bar,
                                         .goes_with_owner = true};
const ControlDescriptor soft_key_control{.kind = protocol::WindowKind::SoftKey,
                                         .class_name = u"SoftKey",
                                         .procedure = run_press_procedure<press_key_of_bar>};

} // namespace device::server
