// How each kind of window looks: one drawing function per window class, chosen from one table,
// so that a new control needs only its own function and its line there. A function draws the
// window itself, in its rectangle; its visible children are drawn over it afterwards.
#pragma once

#include "painter.h"

#include "../../../platform/protocol/protocol.h"

#include <string_view>

namespace devsim::screen {

using Screen = device::protocol::ScreenRequest::Reply;
using device::protocol::WindowKind;
using device::protocol::WindowSnapshot;

using DrawWindow = void (*)(const Painter& painter, const WindowSnapshot& window,
                            const Screen& screen);

struct WindowDrawing {
    DrawWindow draw = nullptr;
    // Drawn beneath its siblings, as a frame that others sit on (a group box).
    bool beneath = false;
};

// The drawing for a window; a window of a class without one is drawn as a plain white area.
WindowDrawing drawing_for(const WindowSnapshot& window);

// The drawings of the families, each in its own file.
void draw_taskbar(const Painter&, const WindowSnapshot&, const Screen&);
void draw_taskbar_button(const Painter&, const WindowSnapshot&, const Screen&);
void draw_menu_bar(const Painter&, const WindowSnapshot&, const Screen&);
void draw_soft_key(const Painter&, const WindowSnapshot&, const Screen&);
void draw_menu_popup(const Painter&, const WindowSnapshot&, const Screen&);
void draw_menu_item(const Painter&, const WindowSnapshot&, const Screen&);
void draw_push_button(const Painter&, const WindowSnapshot&, const Screen&);
void draw_check_box(const Painter&, const WindowSnapshot&, const Screen&);
void draw_radio_button(const Painter&, const WindowSnapshot&, const Screen&);
void draw_group_box(const Painter&, const WindowSnapshot&, const Screen&);
void draw_edit(const Painter&, const WindowSnapshot&, const Screen&);
void draw_static(const Painter&, const WindowSnapshot&, const Screen&);
void draw_list_box(const Painter&, const WindowSnapshot&, const Screen&);
void draw_dialog(const Painter&, const WindowSnapshot&, const Screen&);
void draw_message_box(const Painter&, const WindowSnapshot&, const Screen&);
void draw_plain_window(const Painter&, const WindowSnapshot&, const Screen&);
// A window's own vertical scroll bar, at its right edge, over what it shows.
void draw_vertical_scroll_bar(const Painter&, const WindowSnapshot&);

// The text a control shows in its colour: grey when it is disabled.
Color text_color(const WindowSnapshot& window);

} // namespace devsim::screen
