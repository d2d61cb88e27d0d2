/*
 * Switches the device to the turned display and then refits the windows that depend on the
 * screen's edges. The new display is set first, since every later place is computed from it.
 * Platform windows get their rectangles written directly, while the taskbar and the screen-filling
 * dialogs are collected into a list and moved one at a time through callbacks. The caller's
 * completion runs after the last of those moves, or at once when there is nothing to turn.
 */
#include "display_rotation.h"

#include "dialogs.h"

#include "controls/builtin_controls.h"
#include "controls/controls.h"
#include "controls/menu_popups.h"
#include "controls/message_boxes.h"
#include "services/window_state_changes.h"

#include <memory>
#include <vector>

namespace device::server {

namespace {

// The platform's own windows (the bars at the screen's edges, message boxes, the open popup) take
// their new places at once: nothing of them listens for it.
void place_platform_windows(Device& device, const Display& display) {
    for (WindowHandle handle : device.windows.top_level()) {
        Window* window = device.windows.find(handle);
        if (runs_control(device, handle, menu_bar_control)) {
            window->rect = {0, display.height - display.menu_bar_height, display.width,
                            display.height};
            auto count = static_cast<std::int32_t>(window->children.size());
            for (std::int32_t index = 0; index < count; ++index) {
                if (Window* key =
                        device.windows.find(window->children[static_cast<std::size_t>(index)])) {
                    // Multiplying before dividing makes each key end where the next begins and the
                    // last end at the full width: 320 across three keys gives 0, 106, 213 and 320.
                    // A bar without keys never reaches the division.
                    key->rect = {index * display.width / count, 0,
                                 (index + 1) * display.width / count, display.menu_bar_height};
                }
            }
        } else if (runs_control(device, handle, taskbar_button_control)) {
            window->rect = {display.width - display.taskbar_height, 0, display.width,
                            display.taskbar_height};
        } else if (runs_control(device, handle, message_box_control)) {
            place_message_box(device, handle);
        }
    }
    place_menu_popup(device); // above its soft key, placed just now
}

// A move worked out in advance, so later ones do not depend on what earlier windows do when told.
struct Placement {
    WindowHandle window = 0;
    Rect place;
};

// One window after another, each once the one before it has answered its WM_MOVE and WM_SIZE.
void place_in_order(Device& device, std::shared_ptr<std::vector<Placement>> placements,
                    std::size_t next, std::function<void()> done) {
    if (next >= placements->size()) {
        done();
        return;
    }
    const Placement& placement = (*placements)[next];
    // The callback holds its own reference to the list, which keeps it alive after rotate_display
    // has returned.
    move_window(
        device, placement.window, placement.place, true, true,
        [&device, placements, next, done] { place_in_order(device, placements, next + 1, done); });
}

} // namespace

void rotate_display(Device& device, bool landscape, std::function<void()> done) {
    const Display& current = device.settings().display;
    auto turned = display_named(current.name, landscape);
    // No display for the wanted orientation ends the turn just as an unchanged one does, with
    // nothing logged or moved.
    if (!turned || current.landscape == landscape) {
        done();
        return;
    }
    device.set_display(*turned);
    const Display& display = device.settings().display;
    place_platform_windows(device, display);

    auto placements = std::make_shared<std::vector<Placement>>();
    // The taskbar is listed first, so its move is over before a dialog's begins.
    if (WindowHandle taskbar = device.taskbar_window()) {
        placements->push_back({taskbar, {0, 0, display.width, display.taskbar_height}});
    }
    for (WindowHandle handle : device.windows.top_level()) {
        const auto* state = state_of<DialogState>(device, handle);
        // A screen_sizing of 0 marks a dialog that does not fill the screen; it keeps its place.
        if (state != nullptr && state->screen_sizing != 0) {
            placements->push_back(
                {handle, full_screen_dialog_place(display, state->screen_sizing)});
        }
    }
    Json fields;
    fields["landscape"] = display.landscape;
    fields["width"] = display.width;
    fields["height"] = display.height;
    // Recorded before the moves start, so the entry comes ahead of anything the windows do in
    // answer.
    device.log.record("display-rotated", std::move(fields));
    place_in_order(device, std::move(placements), 0, std::move(done));
}

} // namespace device::server
