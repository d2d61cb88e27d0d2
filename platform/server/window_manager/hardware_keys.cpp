/*
 * Turns one key press, or a run of typed text, into what the windows see of it: a soft key action,
 * a scroll, a focus move, a button click or plain key messages. press_key picks a handler by key,
 * and the navigation and scroll handlers offer the key to the more specific taker first (a menu
 * popup, a dialog, a scroll bar) before they send WM_KEYDOWN and WM_KEYUP. Focus and foreground
 * are read from device.windows at the time of the press; nothing is kept between presses. `done`
 * travels along each path and gets an empty string after the work, or an error text at once when
 * there is nothing to act on.
 */
#include "hardware_keys.h"

#include "dialogs.h"

#include "controls/builtin_controls.h"
#include "controls/controls.h"
#include "controls/menu_bars.h"
#include "controls/menu_popups.h"
#include "services/window_scroll_bar.h"
#include "services/window_state_changes.h"

#include "../core/sent_messages.h"

#include "../../include/device_constants.h"

#include <algorithm>

namespace device::server {

namespace {

// The control is checked as well as the style, because the same style bits mean other things in
// other window classes. A check box is a button too but fails the kind test, so Enter on it goes
// to the dialog as IDOK.
bool is_push_button(const Device& device, const Window& window) {
    auto kind = window.style & BS_TYPEMASK;
    return builtin_control_of(device, window) == &button_control &&
           (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

// The dialog's tab stops in order, and the next one from the focus in `step`'s direction.
WindowHandle next_tab_stop(const Device& device, WindowHandle dialog, WindowHandle focus,
                           int step) {
    std::vector<WindowHandle> stops;
    // Only direct children count, in the order the window tree holds them. The dialog has to
    // exist, since its entry is dereferenced at once; press_navigation asks only after
    // runs_control has accepted the window.
    for (WindowHandle child : device.windows.inspect(dialog)->children) {
        const Window* window = device.windows.inspect(child);
        if (window != nullptr && window->visible() && window->enabled() &&
            (window->style & WS_TABSTOP) != 0) {
            stops.push_back(child);
        }
    }
    if (stops.empty()) {
        return 0;
    }
    auto place = std::find(stops.begin(), stops.end(), focus);
    // A focus that is no tab stop (none at all, or a disabled or nested window) has no place to
    // step from, so the walk enters at the near end: the first stop going forward, the last going
    // back.
    if (place == stops.end()) {
        return step > 0 ? stops.front() : stops.back();
    }
    auto index = static_cast<std::ptrdiff_t>(place - stops.begin()) + step;
    auto count = static_cast<std::ptrdiff_t>(stops.size());
    // The remainder is taken twice because % keeps the sign of a negative index. With 3 stops, Up
    // from index 0 gives -1 % 3 = -1, then -1 + 3 = 2, the last stop; Down from index 2 gives 3 %
    // 3 = 0, the first.
    return stops[static_cast<std::size_t>((index % count + count) % count)];
}

void press_soft(Device& device, std::size_t index, std::function<void(std::string)> done) {
    // The bar is looked up from the foreground window, not the focus, so soft keys work even when
    // no window has the focus.
    WindowHandle bar = find_menu_bar(device, device.windows.foreground);
    if (bar == 0) {
        done("the foreground window has no menu bar");
        return;
    }
    if (index >= soft_key_count(device, bar)) {
        done("the menu bar has no such soft key");
        return;
    }
    press_soft_key(device, bar, index, [done] { done(""); });
}

void press_navigation(Device& device, std::uint32_t key, std::function<void(std::string)> done) {
    WindowHandle focus = device.windows.focus;
    // The window that holds the focus decides whether this is a dialog; the foreground window
    // stands in only when nothing has the focus.
    WindowHandle top = focus != 0 ? top_level_of(device, focus) : device.windows.foreground;
    auto finished = [done] { done(""); };
    // A popup that takes the key also takes over `finished`, so this must return without calling
    // it a second time.
    if (menu_popup_takes_key(device, key, finished)) {
        return;
    }
    const Window* focused_window = device.windows.inspect(focus);
    const ControlDescriptor* focused_control =
        focused_window != nullptr ? builtin_control_of(device, *focused_window) : nullptr;
    // Enter is left out on purpose: a control that wants the arrows gets them as key messages, yet
    // Enter on it still acts on the dialog.
    bool control_takes_arrows =
        key != VK_RETURN && focused_control != nullptr && focused_control->wants_arrows;
    if (runs_control(device, top, dialog_frame) && !control_takes_arrows) {
        if (key == VK_RETURN) {
            const Window* focused = device.windows.inspect(focus);
            // Only a push button directly in the dialog is clicked; one nested deeper falls
            // through to IDOK.
            if (focused != nullptr && focused->parent == top && is_push_button(device, *focused)) {
                send_in_order(device, {{focus, BM_CLICK, 0, 0}}, finished);
            } else {
                send_in_order(device, {{top, WM_COMMAND, IDOK, 0}}, finished);
            }
            return;
        }
        WindowHandle next = next_tab_stop(device, top, focus, key == VK_UP ? -1 : 1);
        // With no tab stop to go to, the focus is set again where it already is.
        WindowHandle target = next != 0 ? next : focus;
        // An edit the keys move to takes typing on at the end of its text, wherever WM_SETTEXT
        // left its caret.
        const Window* moved_to = device.windows.inspect(target);
        bool edit = moved_to != nullptr && builtin_control_of(device, *moved_to) == &edit_control;
        set_focus(device, target, [&device, target, edit, finished] {
            // Moving the focus runs window procedures, which may destroy the edit, so it is looked
            // up again before the message is sent. Equal start and end select nothing and only
            // place the caret.
            if (edit && device.windows.inspect(target) != nullptr) {
                send_in_order(device, {{target, EM_SETSEL, INT32_MAX, INT32_MAX}}, finished);
            } else {
                finished();
            }
        });
        return;
    }
    WindowHandle target = focus != 0 ? focus : top;
    if (target == 0) {
        done("no window has the focus");
        return;
    }
    // The target is fixed for both messages, so the key up goes to the window that got the key
    // down even if its handler moves the focus. lParam 1 is a repeat count of one.
    send_in_order(device, {{target, WM_KEYDOWN, key, 1}, {target, WM_KEYUP, key, 1}}, finished);
}

// The page keys and Home and End scroll the foreground window by its bar when it has one that
// can move, and otherwise arrive at the focused window as WM_KEYDOWN and WM_KEYUP.
void press_scroll_key(Device& device, protocol::HardwareKey key,
                      std::function<void(std::string)> done) {
    if (scroll_by_key(device, key, [done] { done(""); })) {
        return;
    }
    using protocol::HardwareKey;
    // The last branch stands for End without testing it; press_key passes only the four scroll
    // keys here.
    std::uint32_t virtual_key = key == HardwareKey::PageUp     ? VK_PRIOR
                                : key == HardwareKey::PageDown ? VK_NEXT
                                : key == HardwareKey::Home     ? VK_HOME
                                                               : VK_END;
    WindowHandle target = device.windows.focus;
    if (target == 0 || device.windows.inspect(target) == nullptr) {
        done("no window has the focus and the foreground window cannot scroll");
        return;
    }
    send_in_order(device,
                  {{target, WM_KEYDOWN, virtual_key, 1}, {target, WM_KEYUP, virtual_key, 1}},
                  [done] { done(""); });
}

} // namespace

// `text` is read only for HardwareKey::Type. Each case returns after handing `done` on, so the
// error after the switch is reached only by a value that has no case.
void press_key(Device& device, protocol::HardwareKey key, const std::u16string& text,
               std::function<void(std::string)> done) {
    using protocol::HardwareKey;
    switch (key) {
        case HardwareKey::Back:
            press_back_key(device, [done] { done(""); });
            return;
        case HardwareKey::LeftSoft:
        case HardwareKey::RightSoft:
            press_soft(device, key == HardwareKey::LeftSoft ? 0 : 1, std::move(done));
            return;
        case HardwareKey::Enter:
        case HardwareKey::Up:
        case HardwareKey::Down:
            press_navigation(device,
                             key == HardwareKey::Enter ? VK_RETURN
                             : key == HardwareKey::Up  ? VK_UP
                                                       : VK_DOWN,
                             std::move(done));
            return;
        case HardwareKey::PageUp:
        case HardwareKey::PageDown:
        case HardwareKey::Home:
        case HardwareKey::End:
            press_scroll_key(device, key, std::move(done));
            return;
        case HardwareKey::Type: {
            WindowHandle focus = device.windows.focus;
            if (focus == 0 || device.windows.inspect(focus) == nullptr) {
                done("no window has the focus");
                return;
            }
            std::vector<SentMessage> characters;
            // Each UTF-16 unit is its own WM_CHAR, so a character outside the basic plane arrives
            // as two. All go to the window focused at the start, even if one of them moves the
            // focus.
            for (char16_t unit : text) {
                characters.push_back({focus, WM_CHAR, unit, 1});
            }
            send_in_order(device, std::move(characters), [done] { done(""); });
            return;
        }
    }
    done("unknown key");
}

} // namespace device::server
