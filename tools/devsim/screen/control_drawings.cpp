#include "control_drawings.h"

#include "look.h"

#include "../../../platform/include/device_constants.h"

#include <map>

namespace devsim::screen {

namespace {

// Every family's table in one, looked up by kind.
const std::map<WindowKind, WindowDrawing (*)(const WindowSnapshot&)>& drawings() {
    static const auto table = [] {
        std::map<WindowKind, WindowDrawing (*)(const WindowSnapshot&)> joined;
        for (const auto* family :
             {&bar_drawings, &button_drawings, &text_drawings, &window_drawings}) {
            for (const KindDrawing& entry : *family) {
                joined.emplace(entry.kind, entry.drawing);
            }
        }
        return joined;
    }();
    return table;
}

} // namespace

WindowDrawing drawing_for(const WindowSnapshot& window) {
    auto found = drawings().find(window.kind);
    return found != drawings().end() ? found->second(window) : WindowDrawing{draw_plain_window};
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
