// The controls that show text: edits with their caret, static text and list boxes with their
// selection.
#include "control_drawings.h"
#include "look.h"

#include "../../../platform/include/device_constants.h"

#include <algorithm>

namespace devsim::screen {

namespace {

// Paints back to front, since each call covers what lies beneath it: background, frame, text, then
// the caret. The text box is pulled in by 3 units at the sides and 1 at top and bottom, which
// keeps the text off the frame.
void draw_edit(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box edit = Box::of(window.rect);
    double unit = painter.unit();
    painter.fill(edit, look::window);
    painter.frame(edit, window.enabled ? look::control_border : look::greyed_border);
    Box inside{edit.left + 3 * unit, edit.top + unit, edit.right - 3 * unit, edit.bottom - unit};
    TextStyle style{look::text_size, false, text_color(window)};
    painter.text(inside, window.text, style);
    if (window.focused) {
        // The caret stands one unit after the text, but no further right than the text box. With a
        // unit of 2 and an edit from 10 to 110, the box runs from 16 to 104: text 50 wide puts the
        // caret at 68, text 100 wide would give 118 and is held at 104.
        double caret =
            std::min(inside.left + painter.text_width(window.text, style) + unit, inside.right);
        double half = look::text_size * unit * 0.6;
        painter.line(caret, inside.middle_y() - half, caret, inside.middle_y() + half, look::text);
    }
}

void draw_static(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    // Only the low two bits choose the alignment, so other style flags must be masked off first; a
    // value other than SS_CENTER or SS_RIGHT falls to the left.
    std::uint32_t kind = window.style & 0x3;
    Align align = kind == SS_CENTER ? Align::Center : kind == SS_RIGHT ? Align::Right : Align::Left;
    painter.text(Box::of(window.rect), window.text,
                 {look::text_size, false, text_color(window), align});
}

void draw_list_box(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box list = Box::of(window.rect);
    double unit = painter.unit();
    painter.fill(list, look::window);
    painter.frame(list, window.enabled ? look::control_border : look::greyed_border);
    if (!window.list_box) {
        return;
    }
    const auto& contents = *window.list_box;
    Box inside = list.inset(unit);
    // Held until the function returns, because the last row may reach below the list and its fill
    // would otherwise paint over the frame.
    Painter::Clip clip(painter, inside);
    // Without a positive item height the rows would not advance and would be drawn on top of one
    // another.
    double height = contents.item_height > 0 ? contents.item_height : look::box_size * unit;
    double top = inside.top;
    // A negative top_index is raised to 0 before the cast, which would otherwise turn it into a
    // huge index and leave the list blank. With top_index 4, inside from 11 to 61 and rows of 20,
    // items 4, 5 and 6 start at 11, 31 and 51, and the last is cut at 61.
    for (std::size_t index = static_cast<std::size_t>(std::max(contents.top_index, 0));
         index < contents.items.size() && top < inside.bottom; ++index, top += height) {
        Box row{inside.left, top, inside.right, top + height};
        bool selected = static_cast<std::int32_t>(index) == contents.selected;
        if (selected) {
            painter.fill(row, window.enabled ? look::selection : look::greyed_border);
        }
        Color color = selected ? look::selected_text : text_color(window);
        painter.text({row.left + 2 * unit, row.top, row.right, row.bottom}, contents.items[index],
                     {look::text_size, false, color});
    }
}

} // namespace

const std::vector<KindDrawing> text_drawings{
    {WindowKind::Edit, [](const WindowSnapshot&) { return WindowDrawing{draw_edit}; }},
    {WindowKind::Static, [](const WindowSnapshot&) { return WindowDrawing{draw_static}; }},
    {WindowKind::ListBox, [](const WindowSnapshot&) { return WindowDrawing{draw_list_box}; }},
};

} // namespace devsim::screen
