// The bars at the screen's edges: the taskbar with its Start button, title and buttons, and the
// menu bar with its soft keys.
#include "control_drawings.h"
#include "look.h"

#include <cmath>

namespace devsim::screen {

namespace {

// The Start button's flag: four panes, red, green, blue and yellow, in a square of `size`.
void draw_start_flag(const Painter& painter, double left, double top, double size) {
    // In reading order: the first two form the upper row, the last two the lower one.
    static constexpr Color panes[] = {Color::of(0xF25022), Color::of(0x7FBA00), Color::of(0x00A4EF),
                                      Color::of(0xFFB900)};
    // Two panes and the gap fill the square exactly: at size 16 a pane is 7.36 and the gap 1.28,
    // so the right and lower panes end on the square's edge.
    double pane = size * 0.46;
    double gap = size - 2 * pane;
    // The remainder picks the column and the quotient the row: index 2 is column 0, row 1, the
    // lower left.
    for (int index = 0; index < 4; ++index) {
        double x = left + (index % 2) * (pane + gap);
        double y = top + (index / 2) * (pane + gap);
        painter.fill({x, y, x + pane, y + pane}, panes[index]);
    }
}

// The signal and sound marks the taskbar keeps at its right end.
void draw_status_marks(const Painter& painter, const Box& bar) {
    // Everything is measured from the bar's right and bottom edges, in units, so the marks keep
    // their place when the bar is wider or the dpi higher.
    double unit = painter.unit();
    double base = bar.bottom - 7 * unit;
    double x = bar.right - 52 * unit;
    // Four bars on a common base, 3, 6, 9 and 12 units high. Each is 2 wide with 1 between them,
    // so they end 41 units from the right edge, 5 short of the speaker.
    for (int step = 0; step < 4; ++step) {
        double height = (3 + 3 * step) * unit;
        painter.fill({x, base - height, x + 2 * unit, base}, look::bar_text);
        x += 3 * unit;
    }
    // A box 3 units wide with a cone that opens to the right, from 5 units high to 11.
    double speaker = bar.right - 36 * unit;
    painter.fill({speaker, base - 8 * unit, speaker + 3 * unit, base - 3 * unit}, look::bar_text);
    // The cone sets no colour of its own: it relies on the fill just above having left `bar_text`
    // as the context's source. A drawing in another colour put between them would recolour it.
    cairo_t* context = painter.context();
    cairo_move_to(context, speaker + 3 * unit, base - 8 * unit);
    cairo_line_to(context, speaker + 7 * unit, base - 11 * unit);
    cairo_line_to(context, speaker + 7 * unit, base);
    cairo_line_to(context, speaker + 3 * unit, base - 3 * unit);
    cairo_close_path(context);
    cairo_fill(context);
}

// The background goes first, since it covers the whole bar. The marks need no check against the
// title, because the title's place ends before them.
void draw_taskbar(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box bar = Box::of(window.rect);
    painter.fill_gradient(bar, look::bar_top, look::bar_bottom);
    double unit = painter.unit();
    double flag = 16 * unit;
    draw_start_flag(painter, bar.left + 5 * unit, bar.middle_y() - flag / 2, flag);
    // The title may be absent, and then just the flag and marks are drawn. Its place starts 6
    // units after the flag, which ends at 21, and stops 56 from the right, 4 before the signal
    // bars. A longer title is cut with an ellipsis.
    if (window.title) {
        Box place{bar.left + 27 * unit, bar.top, bar.right - 56 * unit, bar.bottom};
        TextStyle style{look::bar_text_size, true, look::bar_text};
        painter.text(place, painter.fitted(*window.title, place.width(), style), style);
    }
    draw_status_marks(painter, bar);
}

// Paints the bar's gradient again over its own rectangle, then a frame 4 units in. The caption is
// centred in that frame and clipped to it, without an ellipsis.
void draw_taskbar_button(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box button = Box::of(window.rect);
    painter.fill_gradient(button, look::bar_top, look::bar_bottom);
    double unit = painter.unit();
    Box face = button.inset(4 * unit);
    painter.frame(face, look::bar_text);
    painter.text(face, window.text, {look::bar_text_size, true, look::bar_text, Align::Center});
}

// The line down the middle parts the bar into two halves and stops 5 units short of its top and
// bottom. The labels are not drawn here but by `draw_soft_key`.
void draw_menu_bar(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box bar = Box::of(window.rect);
    painter.fill_gradient(bar, look::bar_top, look::bar_bottom);
    double unit = painter.unit();
    painter.line(bar.middle_x(), bar.top + 5 * unit, bar.middle_x(), bar.bottom - 5 * unit,
                 look::frame_line);
}

// Draws no background, so whatever was painted beneath stays visible round the label. A disabled
// key is told apart by its grey text alone.
void draw_soft_key(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    painter.text(Box::of(window.rect), window.text,
                 {look::bar_text_size, true, window.enabled ? look::bar_text : look::greyed_text,
                  Align::Center});
}

} // namespace

// The included header declares this `extern`; without that a const at namespace scope would be
// private to its file and `drawing_for` could not reach it. None of these kinds sets `beneath`, so
// it keeps its default of false.
const std::vector<KindDrawing> bar_drawings{
    {WindowKind::Taskbar, [](const WindowSnapshot&) { return WindowDrawing{draw_taskbar}; }},
    {WindowKind::TaskbarButton,
     [](const WindowSnapshot&) { return WindowDrawing{draw_taskbar_button}; }},
    {WindowKind::MenuBar, [](const WindowSnapshot&) { return WindowDrawing{draw_menu_bar}; }},
    {WindowKind::SoftKey, [](const WindowSnapshot&) { return WindowDrawing{draw_soft_key}; }},
};

} // namespace devsim::screen
