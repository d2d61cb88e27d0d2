/*
 * Turns a snapshot of the screen into a picture, painting from back to front: desktop gradient,
 * window trees in list order, then the tap-and-hold ring. Both public renderers share that
 * painting and differ in what follows: one encodes it as PNG, the other adds the stylus's mark and
 * returns raw pixels. Each window is clipped to the part of it that its ancestors leave visible. A
 * failure to find the fonts or make the picture is passed on unchanged.
 */
#include "screen_renderer.h"

#include "look.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace devsim::screen {

namespace {

Box overlap(const Box& first, const Box& second) {
    Box both{std::max(first.left, second.left), std::max(first.top, second.top),
             std::min(first.right, second.right), std::min(first.bottom, second.bottom)};
    // Boxes that do not meet would give a negative size, which cairo still treats as a rectangle
    // with an area. Spans 0 to 10 and 20 to 30 give left 20 and right 10, which becomes 20: an
    // empty box.
    both.right = std::max(both.right, both.left);
    both.bottom = std::max(both.bottom, both.top);
    return both;
}

// A window, then its visible children inside it: frames that others sit on first.
void draw_tree(const Painter& painter, const WindowSnapshot& window, const Screen& screen,
               const Box& visible_area) {
    // A hidden window takes its whole subtree with it, whatever its children say of themselves.
    if (!window.visible) {
        return;
    }
    Box area = overlap(visible_area, Box::of(window.rect));
    // Holds until the function returns, so it covers the children and the scroll bar too.
    Painter::Clip clip(painter, area);
    drawing_for(window).draw(painter, window, screen);
    for (bool beneath : {true, false}) {
        for (const auto& child : window.children) {
            if (drawing_for(child).beneath == beneath) {
                draw_tree(painter, child, screen, area);
            }
        }
    }
    // Comes last so that children reaching under the bar do not cover it.
    draw_vertical_scroll_bar(painter, window);
}

// A ring of dots round the stylus that light one after the other while it is held, as the
// device shows a tap-and-hold coming.
void draw_hold_animation(const Painter& painter, const device::protocol::GestureSnapshot& hold,
                         std::int64_t now_ms, const device::protocol::DisplaySnapshot& display) {
    int lit = lit_hold_dots(now_ms - hold.down_time_ms, hold.delay_ms);
    double unit = painter.unit();
    auto centre = hold_ring_centre(hold.x, hold.y, unit, display.width, display.height);
    cairo_t* context = painter.context();
    for (int dot = 0; dot < hold_dots; ++dot) {
        // Dot 0 is at the top, and since y grows downwards the dots go clockwise: dot 2 is at the
        // right, dot 4 at the bottom.
        double angle = -std::numbers::pi / 2 + dot * 2 * std::numbers::pi / hold_dots;
        double x = centre.x + std::cos(angle) * hold_ring_radius * unit;
        double y = centre.y + std::sin(angle) * hold_ring_radius * unit;
        Color color = dot < lit ? look::hold_dot : look::frame_line;
        cairo_arc(context, x, y, hold_dot_radius * unit, 0, 2 * std::numbers::pi);
        cairo_set_source_rgb(context, color.red, color.green, color.blue);
        cairo_fill(context);
    }
}

// The stylus's tip: a ring in a colour the device's own drawings never use.
void draw_stylus(const Painter& painter, const device::protocol::StylusSnapshot& stylus) {
    double unit = painter.unit();
    cairo_t* context = painter.context();
    // The half moves the ring from the pixel's corner to its middle.
    cairo_arc(context, stylus.x + 0.5, stylus.y + 0.5, 4 * unit, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(context, look::stylus_tip.red, look::stylus_tip.green,
                         look::stylus_tip.blue);
    cairo_set_line_width(context, 1.5 * unit);
    cairo_stroke(context);
}

device::Result<Painter> paint_screen(const Screen& screen, int zoom) {
    auto fonts = find_font_files();
    if (!fonts) {
        return fonts.failure();
    }
    const auto& display = screen.display;
    auto painter = Painter::create(display.width, display.height, zoom, display.dpi, *fonts);
    if (!painter) {
        return painter.failure();
    }
    Box whole{0, 0, static_cast<double>(display.width), static_cast<double>(display.height)};
    painter->fill_gradient(whole, look::desktop_top, look::desktop_bottom);
    for (const auto& window : screen.windows) {
        draw_tree(*painter, window, screen, whole);
    }
    if (screen.gesture) {
        draw_hold_animation(*painter, *screen.gesture, screen.time_ms, display);
    }
    return painter;
}

} // namespace

RingCentre hold_ring_centre(double x, double y, double unit, int width, int height) {
    // From the ring's centre to the outer edge of a dot: 14.2 device pixels at 96 dpi. On a screen
    // 240 wide, x = 3 gives 14.2 and x = 239 gives 225.8.
    double reach = (hold_ring_radius + hold_dot_radius) * unit;
    auto inside = [reach](double at, int side) {
        // A side too short for the ring gets it in the middle; there the clamp's lower bound would
        // exceed its upper one, which std::clamp does not allow.
        return side < 2 * reach ? side / 2.0 : std::clamp(at, reach, side - reach);
    };
    return {inside(x + 0.5, width), inside(y + 0.5, height)};
}

device::Result<Frame> render_frame(const Screen& screen, int zoom) {
    auto painter = paint_screen(screen, zoom);
    if (!painter) {
        return painter.failure();
    }
    if (screen.stylus) {
        draw_stylus(*painter, *screen.stylus);
    }
    return Frame{painter->picture_width(), painter->picture_height(), painter->rgba()};
}

int lit_hold_dots(std::int64_t elapsed_ms, std::uint32_t delay_ms) {
    // A delay of zero counts as a finished hold, which also keeps it out of the division below.
    if (delay_ms == 0 || elapsed_ms >= delay_ms) {
        return hold_dots;
    }
    // Multiplied before dividing, since the quotient alone would round down to 0. With a delay of
    // 800 ms, 250 ms gives 2000 / 800, so 2 dots; the last one lights when the delay is over.
    return elapsed_ms <= 0 ? 0 : static_cast<int>(elapsed_ms * hold_dots / delay_ms);
}

device::Result<std::string> render_png(const Screen& screen, int zoom) {
    auto painter = paint_screen(screen, zoom);
    if (!painter) {
        return painter.failure();
    }
    return painter->png();
}

} // namespace devsim::screen
