// Drawing on the screen's picture with cairo, in the device's pixels: the picture is the
// display's size times the zoom, and sizes given in the device's 96-dpi pixels grow with its
// density (twice on a 192-dpi screen).
#pragma once

#include "font_files.h"

#include "../../../platform/common/result.h"
#include "../../../platform/protocol/rect.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace devsim::screen {

struct Color {
    double red = 0, green = 0, blue = 0;
    static constexpr Color of(unsigned rgb) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
};

// A rectangle in device pixels.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    static Box of(const device::protocol::Rect& rect) {
        return {static_cast<double>(rect.left), static_cast<double>(rect.top),
                static_cast<double>(rect.right), static_cast<double>(rect.bottom)};
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double middle_x() const { return (left + right) / 2; }
    double middle_y() const { return (top + bottom) / 2; }
    Box inset(double by) const { return {left + by, top + by, right - by, bottom - by}; }
};

enum class Align { Left, Center, Right };

struct TextStyle {
    double size = 11; // in 96-dpi pixels
    bool bold = false;
    Color color = Color::of(0x000000);
    Align align = Align::Left;
};

class Painter {
  public:
    // A picture of width x height device pixels, each drawn as zoom x zoom picture pixels, at
    // `dpi`; filled white.
    static device::Result<Painter> create(int width, int height, int zoom, int dpi,
                                          const FontFiles& fonts);

    // Device pixels per 96-dpi pixel.
    double unit() const { return unit_; }
    cairo_t* context() const { return context_.get(); }

    void fill(const Box& box, Color color) const;
    // From `top` at the top edge to `bottom` at the bottom edge.
    void fill_gradient(const Box& box, Color top, Color bottom) const;
    // A line of `width` 96-dpi pixels just inside the box.
    void frame(const Box& box, Color color, double width = 1) const;
    void line(double x1, double y1, double x2, double y2, Color color, double width = 1) const;
    // One line of text, vertically centred in the box and aligned in it, cut at its edges.
    void text(const Box& box, std::u16string_view text, const TextStyle& style) const;
    double text_width(std::u16string_view text, const TextStyle& style) const;
    // The text as one line of at most `width` device pixels: whole when it fits, otherwise its
    // longest beginning that fits with an ellipsis after it.
    std::u16string fitted(std::u16string_view text, double width, const TextStyle& style) const;
    // Text broken into lines at its line breaks and between words to fit the box's width, from
    // the box's top down, cut at its bottom.
    void paragraph(const Box& box, std::u16string_view text, const TextStyle& style) const;

    // Drawing stays inside the box until the guard goes.
    class Clip {
      public:
        Clip(const Painter& painter, const Box& box);
        ~Clip();
        Clip(const Clip&) = delete;
        Clip& operator=(const Clip&) = delete;

      private:
        cairo_t* context_;
    };

    // The picture as PNG bytes.
    device::Result<std::string> png() const;
    // The picture's pixels, 4 bytes each (red, green, blue, alpha), row by row.
    std::vector<std::uint8_t> rgba() const;
    int picture_width() const;
    int picture_height() const;

  private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct ContextRelease {
        void operator()(cairo_t* context) const { cairo_destroy(context); }
    };
    struct FaceRelease {
        void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
    };

    void use_font(const TextStyle& style) const;

    double unit_ = 1;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface_;
    std::unique_ptr<cairo_t, ContextRelease> context_;
    std::unique_ptr<cairo_font_face_t, FaceRelease> regular_;
    std::unique_ptr<cairo_font_face_t, FaceRelease> bold_;
};

} // namespace devsim::screen
