// Windows that hold others: dialogs, message boxes, menu popups with their items; and the
// vertical scroll bar any window may carry.
#include "control_drawings.h"
#include "look.h"

#include "../../../platform/include/device_constants.h"

#include <algorithm>
#include <numbers>

namespace devsim::screen {

namespace {

// A box standing over what is beneath it: its shadow below and to the right, then its face.
void draw_raised(const Painter& painter, const Box& box) {
    double unit = painter.unit();
    painter.fill(
        {box.left + 3 * unit, box.top + 3 * unit, box.right + 3 * unit, box.bottom + 3 * unit},
        look::shadow);
    painter.fill(box, look::window);
    painter.frame(box, look::button_border);
}

// The message box's icon, from its MB_ICON flags, in a square at `place`.
void draw_message_icon(const Painter& painter, std::uint32_t style, const Box& place) {
    cairo_t* context = painter.context();
    std::uint32_t icon = style & 0xF0;
    if (icon == 0) {
        return;
    }
    Color fill = icon == MB_ICONEXCLAMATION ? look::warning
                 : icon == MB_ICONHAND      ? Color::of(0xD9302B)
                                            : look::caption_bottom;
    if (icon == MB_ICONEXCLAMATION) {
        cairo_move_to(context, place.middle_x(), place.top);
        cairo_line_to(context, place.right, place.bottom);
        cairo_line_to(context, place.left, place.bottom);
        cairo_close_path(context);
    } else {
        cairo_arc(context, place.middle_x(), place.middle_y(), place.width() / 2, 0,
                  2 * std::numbers::pi);
    }
    cairo_set_source_rgb(context, fill.red, fill.green, fill.blue);
    cairo_fill(context);
    const char16_t* sign = icon == MB_ICONEXCLAMATION ? u"!"
                           : icon == MB_ICONHAND      ? u"X"
                           : icon == MB_ICONQUESTION  ? u"?"
                                                      : u"i";
    Color ink = icon == MB_ICONEXCLAMATION ? look::text : look::bar_text;
    Box mark = icon == MB_ICONEXCLAMATION
                   ? Box{place.left, place.top + place.height() / 4, place.right, place.bottom}
                   : place;
    painter.text(mark, sign, {place.height() / painter.unit() * 0.6, true, ink, Align::Center});
}

void draw_dialog(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    painter.fill(Box::of(window.rect), look::window);
}

void draw_message_box(const Painter& painter, const WindowSnapshot& window, const Screen& screen) {
    Box box = Box::of(window.rect);
    double unit = painter.unit();
    draw_raised(painter, box);
    double caption_height = 20 * unit;
    Box caption{box.left, box.top, box.right, box.top + caption_height};
    painter.fill_gradient(caption, look::caption_top, look::caption_bottom);
    std::uint32_t style = window.message_box ? window.message_box->style : 0;
    if (window.message_box) {
        painter.text(
            {caption.left + 6 * unit, caption.top, caption.right - 4 * unit, caption.bottom},
            window.message_box->caption, {look::text_size, true, look::bar_text});
    }
    double icon_size = (style & 0xF0) != 0 ? 24 * unit : 0;
    Box body{box.left + 8 * unit, caption.bottom + 8 * unit, box.right - 8 * unit,
             box.bottom - screen.display.taskbar_height - 4 * unit};
    draw_message_icon(painter, style,
                      {body.left, body.top, body.left + icon_size, body.top + icon_size});
    body.left += icon_size > 0 ? icon_size + 8 * unit : 0;
    painter.paragraph(body, window.text, {look::text_size, false, look::text});
}

// The popup draws its items, one a row as its item windows stand, since it knows which one the
// keys have reached: that one on the selection's colour.
void draw_menu_popup(const Painter& painter, const WindowSnapshot& window, const Screen&) {
    draw_raised(painter, Box::of(window.rect));
    double unit = painter.unit();
    std::int32_t highlighted = window.menu_popup ? window.menu_popup->highlighted.value_or(-1) : -1;
    for (std::size_t row = 0; row < window.children.size(); ++row) {
        const WindowSnapshot& item_window = window.children[row];
        Box item = Box::of(item_window.rect);
        bool lit = static_cast<std::int32_t>(row) == highlighted;
        if (lit) {
            painter.fill(item.inset(unit), look::selection);
        }
        Color color = lit ? look::selected_text : text_color(item_window);
        painter.text({item.left + 8 * unit, item.top, item.right - 4 * unit, item.bottom},
                     item_window.text, {look::text_size, false, color});
    }
}

// Drawn by its popup.
void draw_menu_item(const Painter&, const WindowSnapshot&, const Screen&) {}

} // namespace

// The bar stands where the device's stylus finds it: its width and its thumb come with the
// snapshot, in the device's pixels.
void draw_vertical_scroll_bar(const Painter& painter, const WindowSnapshot& window) {
    if (!window.vertical_scroll || !window.vertical_scroll->visible) {
        return;
    }
    const auto& bar = *window.vertical_scroll;
    Box area = Box::of(window.rect);
    Box track{area.right - bar.width, area.top, area.right, area.bottom};
    painter.fill(track, look::scroll_track);
    painter.line(track.left, track.top, track.left, track.bottom, look::frame_line);
    // The arrows at both ends, each a square of the bar's width.
    double unit = painter.unit();
    double arrow = bar.width;
    for (bool up : {true, false}) {
        double base = up ? track.top + arrow * 0.65 : track.bottom - arrow * 0.65;
        double tip = up ? track.top + arrow * 0.3 : track.bottom - arrow * 0.3;
        cairo_t* context = painter.context();
        cairo_move_to(context, track.middle_x(), tip);
        cairo_line_to(context, track.middle_x() + arrow * 0.3, base);
        cairo_line_to(context, track.middle_x() - arrow * 0.3, base);
        cairo_close_path(context);
        Color ink = bar.thumb_bottom > bar.thumb_top ? look::text : look::greyed_text;
        cairo_set_source_rgb(context, ink.red, ink.green, ink.blue);
        cairo_fill(context);
    }
    if (bar.thumb_bottom <= bar.thumb_top) {
        return; // shown disabled: nothing to move
    }
    Box thumb{track.left + 2 * unit, area.top + bar.thumb_top, track.right - 2 * unit,
              area.top + bar.thumb_bottom};
    painter.fill(thumb, look::scroll_thumb);
    painter.frame(thumb, look::control_border);
}

const std::vector<KindDrawing> window_drawings{
    {WindowKind::Dialog, [](const WindowSnapshot&) { return WindowDrawing{draw_dialog}; }},
    {WindowKind::MessageBox, [](const WindowSnapshot&) { return WindowDrawing{draw_message_box}; }},
    {WindowKind::MenuPopup, [](const WindowSnapshot&) { return WindowDrawing{draw_menu_popup}; }},
    {WindowKind::MenuItem, [](const WindowSnapshot&) { return WindowDrawing{draw_menu_item}; }},
};

} // namespace devsim::screen
