#include "control_drawings.h"

#include "look.h"

#include "../../../platform/include/device_constants.h"

#include <map>

namespace devsim::screen {

namespace {

// A button's look follows its kind (BS_ type in its style).
WindowDrawing button_drawing(std::uint32_t style) {
    switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return {draw_check_box};
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return {draw_radio_button};
        case BS_GROUPBOX:
            return {draw_group_box, true};
        default:
            return {draw_push_button};
    }
}

const std::map<WindowKind, WindowDrawing>& drawings() {
    static const std::map<WindowKind, WindowDrawing> table{
        {WindowKind::Taskbar, {draw_taskbar}},
        {WindowKind::TaskbarButton, {draw_taskbar_button}},
        {WindowKind::MenuBar, {draw_menu_bar}},
        {WindowKind::SoftKey, {draw_soft_key}},
        {WindowKind::MenuPopup, {draw_menu_popup}},
        {WindowKind::MenuItem, {draw_menu_item}},
        {WindowKind::Edit, {draw_edit}},
        {WindowKind::Static, {draw_static}},
        {WindowKind::ListBox, {draw_list_box}},
        {WindowKind::Dialog, {draw_dialog}},
        {WindowKind::MessageBox, {draw_message_box}},
    };
    return table;
}

} // namespace

WindowDrawing drawing_for(const WindowSnapshot& window) {
    if (window.kind == WindowKind::Button) {
        return button_drawing(window.style);
    }
    auto found = drawings().find(window.kind);
    return found != drawings().end() ? found->second : WindowDrawing{draw_plain_window};
}

Color text_color(const WindowSnapshot& window) {
    return window.enabled ? look::text : look::greyed_text;
}

// A program's own window: the program would paint it, which the device does not record, so it
// shows what the device knows of it, its text, inside the border its style asks for.
void draw_plain_window(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box area = Box::of(window.rect);
    painter.fill(area, look::window);
    if ((window.style & WS_BORDER) != 0) {
        painter.frame(area, look::button_border);
    }
    double margin = 6 * painter.unit();
    painter.paragraph(area.inset(margin), window.text,
                      {look::text_size, false, text_color(window)});
}

} // namespace devsim::screen
