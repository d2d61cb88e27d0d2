#include "dialogs.h"

#include "controls/builtin_controls.h"
#include "controls/controls.h"
#include "controls/taskbar_buttons.h"
#include "services/activation.h"
#include "services/dialog_units.h"
#include "services/window_scroll_bar.h"
#include "services/window_state_changes.h"

#include "../core/platform_windows.h"
#include "../core/sent_messages.h"
#include "../core/window_life.h"

#include "../../include/device_constants.h"
#include "../../include/shell_constants.h"

namespace device::server {

namespace {

// The procedure a control's class runs: the platform's own classes, then the program's.
const WindowClass* class_of(const Device& device, pid_t caller,
                            const protocol::ControlTemplate& control) {
    if (control.class_atom != 0) {
        const ControlDescriptor* builtin = control_of_atom(control.class_atom);
        return builtin != nullptr
                   ? device.windows.find_class(0, std::u16string(builtin->class_name))
                   : nullptr;
    }
    return device.windows.find_class(caller, control.class_name);
}

// Where the frame goes: the template's place within the space below the taskbar, or the middle
// of that space for DS_CENTER. The frame draws no caption and no border: its client area is all
// of it.
Rect frame_place(const Display& display, const protocol::DialogTemplate& dialog,
                 const BaseUnits& units) {
    Rect place = dialog_rect_to_pixels(units, dialog.x, dialog.y, dialog.width, dialog.height);
    std::int32_t width = place.right - place.left;
    std::int32_t height = place.bottom - place.top;
    if (dialog.style & DS_CENTER) {
        place.left = (display.width - width) / 2;
        place.top = display.taskbar_height + (display.height - display.taskbar_height - height) / 2;
    } else {
        place.top += display.taskbar_height;
    }
    return {place.left, place.top, place.left + width, place.top + height};
}

bool has_ended(const Device& device, WindowHandle dialog) {
    const Window* window = device.windows.inspect(dialog);
    const auto* state = window != nullptr ? state_of<DialogState>(*window) : nullptr;
    return state == nullptr || state->result.has_value() || window->destroying;
}

// WM_CREATE, WM_SIZE and WM_MOVE to each control, and the dialog's font to it when the template
// names one.
std::vector<SentMessage> control_creation_messages(const Device& device, WindowHandle dialog,
                                                   FontHandle font) {
    std::vector<SentMessage> sends;
    for (WindowHandle child : device.windows.inspect(dialog)->children) {
        const Window* control = device.windows.inspect(child);
        if (control == nullptr) {
            continue;
        }
        sends.push_back({child, WM_CREATE, 0, 0});
        auto place = first_place_messages(*control);
        sends.insert(sends.end(), place.begin(), place.end());
        if (font != 0) {
            sends.push_back({child, WM_SETFONT, font, 0});
        }
    }
    return sends;
}

} // namespace

Rect full_screen_dialog_place(const Display& display, std::uint32_t sizing) {
    std::int32_t bottom = (sizing & SHIDIF_FULLSCREENNOMENUBAR)
                              ? display.height
                              : display.height - display.menu_bar_height;
    return {0, display.taskbar_height, display.width, bottom};
}

Result<WindowHandle> create_dialog(Device& device, pid_t caller,
                                   const protocol::DialogBoxRequest& request) {
    const auto& dialog = request.dialog;
    std::vector<const WindowClass*> classes;
    for (const auto& control : dialog.controls) {
        const WindowClass* window_class = class_of(device, caller, control);
        if (window_class == nullptr) {
            return Failure{ERROR_CANNOT_FIND_WND_CLASS,
                           "a dialog control has a class the device does not know"};
        }
        classes.push_back(window_class);
    }
    const Display& display = device.settings().display;
    BaseUnits units = dialog_base_units(dialog.point_size, display.dpi);
    WindowHandle owner = top_level_of(device, request.owner);

    Window frame;
    frame.class_name = dialog_frame.class_name;
    frame.text = dialog.title;
    frame.style = dialog.style & ~(WS_VISIBLE | WS_CHILD);
    frame.ex_style = dialog.ex_style;
    frame.owner = owner;
    frame.owner_pid = caller;
    frame.procedures = {device.procedures.of_builtin(dialog_frame)};
    frame.rect = frame_place(display, dialog, units);
    give_initial_scroll_bar(device, frame);
    Window& created = device.windows.create(std::move(frame));
    WindowHandle handle = created.handle;

    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        const auto& control = dialog.controls[index];
        Window child;
        child.class_name = classes[index]->name;
        child.text = control.text;
        child.style = (control.style | WS_CHILD) & ~WS_POPUP;
        child.ex_style = control.ex_style;
        child.parent = handle;
        child.control_id = control.id;
        child.owner_pid = caller;
        child.procedures = {classes[index]->procedure};
        child.rect =
            dialog_rect_to_pixels(units, control.x, control.y, control.width, control.height);
        give_initial_scroll_bar(device, child);
        device.windows.create(std::move(child));
    }

    DialogState state;
    state.procedure = device.procedures.of_process(caller, request.procedure);
    state.pid = caller;
    state.owner = owner;
    const Window* owner_window = device.windows.inspect(owner);
    state.disabled_owner = owner_window != nullptr && owner_window->enabled();
    if (dialog.style & DS_SETFONT) {
        state.font = device.fonts.font(dialog.font_name, dialog.point_size);
    }
    created.control = state;
    return handle;
}

// The owner is disabled; the dialog hears of its font (WM_SETFONT), then of its controls'
// creation, then WM_INITDIALOG. When that returns TRUE the focus goes to the first tab stop, which
// first activates the dialog.
void start_dialog(Device& device, WindowHandle dialog, std::int64_t init_param,
                  std::function<void()> done) {
    const auto* state = state_of<DialogState>(device, dialog);
    if (state == nullptr) {
        done();
        return;
    }
    FontHandle font = state->font;
    std::vector<SentMessage> sends;
    if (font != 0) {
        sends.push_back({dialog, WM_SETFONT, font, 0});
    }
    auto initialise = [&device, dialog, init_param, done] {
        WindowHandle focus = first_tab_stop(device, dialog);
        device.send_message(
            dialog, WM_INITDIALOG, focus, init_param, {},
            [&device, dialog, done](std::optional<protocol::ProcedureResult> result) {
                if (has_ended(device, dialog)) {
                    done(); // EndDialog inside WM_INITDIALOG: it is never shown
                    return;
                }
                WindowHandle first = first_tab_stop(device, dialog);
                if (result && result->result != 0 && first != 0) {
                    set_foreground(
                        device, dialog,
                        [&device, dialog, first, done] {
                            if (device.windows.inspect(first) != nullptr &&
                                !has_ended(device, dialog)) {
                                set_focus(device, first, done);
                            } else {
                                done();
                            }
                        },
                        FocusOnActivation::Leave);
                } else {
                    done();
                }
            });
    };
    auto controls = control_creation_messages(device, dialog, font);
    sends.insert(sends.end(), controls.begin(), controls.end());
    // The owner is disabled first (losing the focus if it has it itself), before the dialog hears
    // anything.
    auto begin = [&device, sends = std::move(sends), initialise] {
        send_in_order(device, sends, initialise);
    };
    if (state->disabled_owner) {
        set_enabled(device, state->owner, false, begin);
    } else {
        begin();
    }
}

void show_dialog(Device& device, WindowHandle dialog, std::function<void()> done) {
    auto focus_first = [&device, dialog, done] {
        WindowHandle first = first_tab_stop(device, dialog);
        if (has_ended(device, dialog) || first == 0 ||
            device.windows.is_within(device.windows.focus, dialog)) {
            done();
            return;
        }
        set_focus(device, first, done);
    };
    auto show = [&device, dialog, done, focus_first] {
        if (has_ended(device, dialog)) {
            done();
            return;
        }
        Window* window = device.windows.find(dialog);
        window->style |= WS_VISIBLE;
        log_window_shown(device, *window);
        show_taskbar_button(device, dialog);
        set_foreground(device, dialog, focus_first);
    };
    send_in_order(device, {{dialog, WM_SHOWWINDOW, 1, 0}}, show); // wParam: shown
}

bool end_dialog(Device& device, WindowHandle dialog, std::int64_t result) {
    auto* state = state_of<DialogState>(device, dialog);
    if (state == nullptr) {
        return false;
    }
    state->result = result;
    // The dialog is hidden at once; it goes when its modal loop sees that it has ended.
    if (Window* window = device.windows.find(dialog); window != nullptr && window->visible()) {
        window->style &= ~WS_VISIBLE;
        log_window_hidden(device, *window);
    }
    return true;
}

DialogEnding ending_of(const Device& device, WindowHandle dialog) {
    DialogEnding ending;
    ending.dialog = dialog;
    if (const auto* state = state_of<DialogState>(device, dialog)) {
        ending.owner = state->owner;
        ending.disabled_owner = state->disabled_owner;
    }
    return ending;
}

void finish_dialog(Device& device, const DialogEnding& ending, std::int64_t result,
                   std::function<void()> done) {
    Json fields;
    fields["hwnd"] = ending.dialog;
    fields["result"] = result;
    device.log.record("dialog-ended", std::move(fields));
    WindowHandle dialog = ending.dialog;
    auto destroy = [&device, dialog, done] {
        // The windows the dialog owns (its menu bar, its taskbar button, an open popup) go first.
        for (WindowHandle owned : device.windows.top_level()) {
            const Window* window = device.windows.inspect(owned);
            if (window != nullptr && window->owner == dialog) {
                destroy_window(device, owned, [] {});
            }
        }
        destroy_window(device, dialog, done);
    };
    // The dialog is deactivated before it goes: its owner becomes active again, or the next
    // window in the z-order. When no window is active (the dialog went before it was ever shown,
    // after a message box of its own), its owner, enabled again, becomes active too.
    auto deactivate = [&device, dialog, owner = ending.owner, destroy] {
        const Window* owner_window = device.windows.inspect(owner);
        if (device.windows.foreground == 0 && owner_window != nullptr &&
            can_be_active(device, *owner_window)) {
            set_foreground(device, owner, destroy);
            return;
        }
        activate_next(device, dialog, destroy);
    };
    // A control of the dialog that has the focus gives it to the dialog itself first.
    auto release_focus = [&device, dialog, deactivate] {
        if (device.windows.focus != 0 && device.windows.is_within(device.windows.focus, dialog)) {
            set_focus(device, dialog, deactivate);
        } else {
            deactivate();
        }
    };
    if (ending.disabled_owner) {
        set_enabled(device, ending.owner, true, release_focus);
    } else {
        release_focus();
    }
}

std::int64_t* dialog_window_long(Device& device, WindowHandle window, std::int32_t index) {
    auto* state = state_of<DialogState>(device, window);
    if (state == nullptr) {
        return nullptr;
    }
    switch (index) {
        case DWL_MSGRESULT:
            return &state->message_result;
        case DWL_USER:
            return &state->user_data;
        default:
            return nullptr;
    }
}

} // namespace device::server
