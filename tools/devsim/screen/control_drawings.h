// How each kind of window looks: one drawing function per kind of window, each family's in its
// own file with its table, so that a new control needs only its function and its line in the
// table beside it. A function draws the
// window itself, in its rectangle; its visible children are drawn over it afterwards.
#pragma once

#include "painter.h"

#include "../../../platform/protocol/protocol.h"

#include <string_view>
#include <vector>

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

// One family's drawings, each family in its own file: for each kind, the drawing a window of it
// gets (a kind whose look depends on the window, such as a button's on its style, picks it).
struct KindDrawing {
    WindowKind kind;
    WindowDrawing (*drawing)(const WindowSnapshot& window);
};
extern const std::vector<KindDrawing> bar_drawings;    // bar_drawings.cpp
extern const std::vector<KindDrawing> button_drawings; // button_drawings.cpp
extern const std::vector<KindDrawing> text_drawings;   // text_drawings.cpp
extern const std::vector<KindDrawing> window_drawings; // window_drawings.cpp

// The drawing for a window; a window of a kind without one is drawn as a plain white area.
WindowDrawing drawing_for(const WindowSnapshot& window);

// A program's own window and any window without a look of its own.
void draw_plain_window(const Painter&, const WindowSnapshot&, const Screen&);
// A window's own vertical scroll bar, at its right edge, over what it shows.
void draw_vertical_scroll_bar(const Painter&, const WindowSnapshot&);

// The text a control shows in its colour: grey when it is disabled.
Color text_color(const WindowSnapshot& window);

} // namespace devsim::screen
