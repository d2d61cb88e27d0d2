// The Button class's kinds: push buttons, check boxes, radio buttons and group boxes.
#include "control_drawings.h"
#include "look.h"

#include "../../../platform/include/device_constants.h"

#include <numbers>

namespace devsim::screen {

namespace {

// The square or circle a check box or radio button shows its state in, at the left, centred.
Box mark_box(const Painter& painter, const Box& control) {
    // Only the size scales with the painter's unit; the mark sits flush with the control's left
    // edge, and callers use its right edge to place the label.
    double size = look::box_size * painter.unit();
    double top = control.middle_y() - size / 2;
    return {control.left, top, control.left + size, top + size};
}

// The label beside the mark.
void draw_label(const Painter& painter, const WindowSnapshot& window, const Box& mark) {
    Box control = Box::of(window.rect);
    painter.text({mark.right + 4 * painter.unit(), control.top, control.right, control.bottom},
                 window.text, {look::text_size, false, text_color(window)});
}

// A push button under the stylus is held down: the device shows it pressed, in the selection's
// colours, until the stylus lifts or leaves it.
void draw_push_button(const Painter& painter, const WindowSnapshot& window, const Screen& screen) {
    Box button = Box::of(window.rect);
    const auto& rect = window.rect;
    bool pressed = window.enabled && screen.stylus && screen.stylus->x >= rect.left &&
                   screen.stylus->x < rect.right && screen.stylus->y >= rect.top &&
                   screen.stylus->y < rect.bottom;
    if (pressed) {
        painter.fill(button, look::selection);
    } else {
        painter.fill_gradient(button, look::button_top, look::button_bottom);
    }
    painter.frame(button, window.enabled ? look::button_border : look::greyed_border,
                  window.focused ? 2 : 1);
    painter.text(button, window.text,
                 {look::text_size, false, pressed ? look::selected_text : text_color(window),
                  Align::Center});
}

void draw_check_box(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box mark = mark_box(painter, Box::of(window.rect));
    double unit = painter.unit();
    painter.fill(mark, look::window);
    painter.frame(mark, window.enabled ? look::control_border : look::greyed_border);
    // A window with no recorded check state is drawn as unchecked, which leaves the box empty.
    std::uint32_t state = window.checked.value_or(BST_UNCHECKED);
    Color color = window.enabled ? look::mark : look::greyed_text;
    if (state == BST_CHECKED) {
        cairo_t* context = painter.context();
        cairo_set_source_rgb(context, color.red, color.green, color.blue);
        cairo_set_line_width(context, 2 * unit);
        // The tick is one open path: a short stroke down from the left, then a long one up to the
        // right. Its points are measured from the box's edges, so it keeps about 3 units clear of
        // them.
        cairo_move_to(context, mark.left + 3 * unit, mark.middle_y());
        cairo_line_to(context, mark.left + 5.5 * unit, mark.bottom - 3.5 * unit);
        cairo_line_to(context, mark.right - 3 * unit, mark.top + 3 * unit);
        cairo_stroke(context);
    } else if (state == BST_INDETERMINATE) {
        // The third state is a solid square instead of a tick, 3 units in from each edge.
        painter.fill(mark.inset(3 * unit), color);
    }
    draw_label(painter, window, mark);
}

void draw_radio_button(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box mark = mark_box(painter, Box::of(window.rect));
    double unit = painter.unit();
    cairo_t* context = painter.context();
    double radius = mark.width() / 2;
    Color border = window.enabled ? look::control_border : look::greyed_border;
    // The outline is one unit wide and centred on its path, so taking half a unit off the radius
    // puts its outer edge exactly on the mark's box.
    cairo_arc(context, mark.middle_x(), mark.middle_y(), radius - 0.5 * unit, 0,
              2 * std::numbers::pi);
    cairo_set_source_rgb(context, look::window.red, look::window.green, look::window.blue);
    // Filling must keep the path, because the outline is stroked along the same circle. A plain
    // `cairo_fill` would clear it and leave the stroke nothing to draw.
    cairo_fill_preserve(context);
    cairo_set_source_rgb(context, border.red, border.green, border.blue);
    cairo_set_line_width(context, unit);
    cairo_stroke(context);
    if (window.checked.value_or(BST_UNCHECKED) == BST_CHECKED) {
        Color dot = window.enabled ? look::mark : look::greyed_text;
        // The stroke above has cleared the path, so the dot starts a new one. If the circle were
        // still there, it would be filled along with the dot.
        cairo_arc(context, mark.middle_x(), mark.middle_y(), radius - 3.5 * unit, 0,
                  2 * std::numbers::pi);
        cairo_set_source_rgb(context, dot.red, dot.green, dot.blue);
        cairo_fill(context);
    }
    draw_label(painter, window, mark);
}

// A frame round its controls with the caption set into its top line; a caption of spaces keeps
// a gap there for a control that stands in for the caption (a check box).
void draw_group_box(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    Box group = Box::of(window.rect);
    double unit = painter.unit();
    TextStyle caption{look::text_size, false, text_color(window)};
    // The frame's top line lies 7 units below the group's top, halfway down the 14-unit strip that
    // holds the caption.
    double line = group.top + 7 * unit;
    painter.frame({group.left, line, group.right, group.bottom}, look::frame_line);
    if (!window.text.empty()) {
        double width = painter.text_width(window.text, caption);
        // The gap reaches 2 units past the caption on both sides: for a caption 40 wide with a
        // unit of 1, it runs from 6 to 50 and the text from 8 to 48. The order is frame, gap,
        // text, since the gap wipes out the piece of line the caption stands on. An empty caption
        // skips this and leaves the line whole.
        Box gap{group.left + 6 * unit, group.top, group.left + 10 * unit + width, line + 2 * unit};
        painter.fill(gap, look::window);
        painter.text({gap.left + 2 * unit, group.top, gap.right, line + 7 * unit}, window.text,
                     caption);
    }
}

// A button's look follows its kind (BS_ type in its style).
WindowDrawing button_drawing(const WindowSnapshot& window) {
    switch (window.style & BS_TYPEMASK) {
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

} // namespace

const std::vector<KindDrawing> button_drawings{
    {WindowKind::Button, button_drawing},
};

} // namespace devsim::screen
