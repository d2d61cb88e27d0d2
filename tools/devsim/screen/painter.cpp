/*
 * Draws shapes and text into a cairo image in memory and hands the result out as PNG or as raw
 * RGBA bytes. `create` checks the size and makes the surface, its context and the two font faces;
 * the drawing methods then work in unzoomed pixels, and the context's scale applies the zoom. They
 * are const but share that one context, whose colour, line width, font and path carry over from
 * call to call, so each sets what it needs before it draws. Text is measured with the same font it
 * is shown in, which wrapping, shortening and alignment depend on.
 */
#include "painter.h"

#include "../../../platform/common/text.h"
#include "../../../platform/include/device_constants.h"

#include <cairo-ft.h>
#include <cstring>
#include <fontconfig/fontconfig.h>

namespace devsim::screen {

namespace {

// The caller owns the face returned. Null means that no pattern could be made; a failure inside
// cairo comes back as a face with an error status instead, so `create` tests for both.
cairo_font_face_t* face_of_file(const std::filesystem::path& file) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    // A font file may hold several faces; 0 is the first.
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern); // the face holds its own reference
    return face;
}

void set_color(cairo_t* context, Color color) {
    cairo_set_source_rgb(context, color.red, color.green, color.blue);
}

// Cairo hands over the PNG in pieces, in order; `closure` is the string that `png` passed in.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// The limit holds for the sides after zooming: 240 x 320 at zoom 3 makes a picture of 720 x 960,
// while a width of 5000 at zoom 4 would give 20000 and is refused. A side of exactly 16384 is
// allowed.
device::Result<Painter> Painter::create(int width, int height, int zoom, int dpi,
                                        const FontFiles& fonts) {
    constexpr int largest_side = 16384;
    if (width <= 0 || height <= 0 || zoom <= 0 || dpi <= 0 || width * zoom > largest_side ||
        height * zoom > largest_side) {
        return device::Failure{ERROR_INVALID_PARAMETER,
                               "the picture would be " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels at zoom " +
                                   std::to_string(zoom) + ": too large or empty"};
    }
    Painter painter;
    // Pixels to a unit: 1 at 96 dpi, 2 at 192. Line widths and text sizes are multiplied by it,
    // whereas boxes and points are used as given.
    painter.unit_ = dpi / 96.0;
    painter.surface_.reset(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * zoom, height * zoom));
    painter.context_.reset(cairo_create(painter.surface_.get()));
    painter.regular_.reset(face_of_file(fonts.regular));
    painter.bold_.reset(face_of_file(fonts.bold));
    // Cairo reports errors through a status, not a null pointer, and a context made on a failed
    // surface takes over its error. The context's status therefore answers for the surface as
    // well.
    if (cairo_status(painter.context_.get()) != CAIRO_STATUS_SUCCESS || !painter.regular_ ||
        !painter.bold_ || cairo_font_face_status(painter.regular_.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_status(painter.bold_.get()) != CAIRO_STATUS_SUCCESS) {
        return device::Failure{ERROR_NOT_ENOUGH_MEMORY, "cannot make a picture to draw on"};
    }
    cairo_t* context = painter.context_.get();
    // From here on coordinates are unzoomed, so the white fill below takes the plain width and
    // height and still covers the whole picture.
    cairo_scale(context, zoom, zoom);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // The context copies the options, so they can be destroyed straight away.
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // A new image surface starts with zeros, which would show as black.
    painter.fill({0, 0, static_cast<double>(width), static_cast<double>(height)},
                 Color::of(0xFFFFFF));
    return painter;
}

// `cairo_fill` also clears the path, so nothing is left for the next shape to join on to.
void Painter::fill(const Box& box, Color color) const {
    cairo_t* context = context_.get();
    set_color(context, color);
    cairo_rectangle(context, box.left, box.top, box.width(), box.height());
    cairo_fill(context);
}

void Painter::fill_gradient(const Box& box, Color top, Color bottom) const {
    cairo_t* context = context_.get();
    // The gradient runs straight down, so the x of its two ends does not matter. It spans exactly
    // this box: a box of another height gets the same two colours at its edges.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, box.top, 0, box.bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.red, top.green, top.blue);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.red, bottom.green, bottom.blue);
    cairo_set_source(context, gradient);
    cairo_rectangle(context, box.left, box.top, box.width(), box.height());
    cairo_fill(context);
    // Gives up our reference only; the context holds its own for as long as the gradient is its
    // source.
    cairo_pattern_destroy(gradient);
}

void Painter::frame(const Box& box, Color color, double width) const {
    cairo_t* context = context_.get();
    double line_width = width * unit_;
    set_color(context, color);
    cairo_set_line_width(context, line_width);
    Box inside = box.inset(line_width / 2);
    cairo_rectangle(context, inside.left, inside.top, inside.width(), inside.height());
    cairo_stroke(context);
}

// The line is centred on the two points given, with half its width on either side.
void Painter::line(double x1, double y1, double x2, double y2, Color color, double width) const {
    cairo_t* context = context_.get();
    set_color(context, color);
    cairo_set_line_width(context, width * unit_);
    cairo_move_to(context, x1, y1);
    cairo_line_to(context, x2, y2);
    cairo_stroke(context);
}

// Must run before anything is measured or shown, as the context otherwise still has the font of
// the last text.
void Painter::use_font(const TextStyle& style) const {
    cairo_t* context = context_.get();
    cairo_set_font_face(context, style.bold ? bold_.get() : regular_.get());
    cairo_set_font_size(context, style.size * unit_);
}

// Gives the advance, the distance to where further text would begin, so spaces at the end count,
// unlike in the width of the visible ink. It leaves the font set on the context, which `text`
// makes use of.
double Painter::text_width(std::u16string_view text, const TextStyle& style) const {
    use_font(style);
    std::string utf8 = device::to_utf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(context_.get(), utf8.c_str(), &extents);
    return extents.x_advance;
}

// Text that fits comes back unchanged. If not even one character fits beside the ellipsis, the
// ellipsis comes back alone, whatever its width.
std::u16string Painter::fitted(std::u16string_view text, double width,
                               const TextStyle& style) const {
    if (text_width(text, style) <= width) {
        return std::u16string(text);
    }
    constexpr std::u16string_view ellipsis = u"\u2026";
    // The width grows with the length: the longest beginning that fits is found by halving.
    std::size_t fits = 0;
    // Throughout the search a beginning of `too_long` characters does not fit and `fits` is the
    // longest known to. With 10 characters of which 6 fit, the middles are 5, 7 and 6, and the
    // search ends with 6 and 7 side by side.
    std::size_t too_long = text.size();
    while (too_long - fits > 1) {
        std::size_t middle = fits + (too_long - fits) / 2;
        // Measured with the ellipsis on, since it takes up part of the width.
        std::u16string candidate =
            std::u16string(text.substr(0, middle)) + std::u16string(ellipsis);
        (text_width(candidate, style) <= width ? fits : too_long) = middle;
    }
    std::u16string_view kept = text.substr(0, fits);
    while (!kept.empty() && kept.back() == u' ') {
        kept.remove_suffix(1); // the ellipsis follows the last word, not a space
    }
    return std::u16string(kept) + std::u16string(ellipsis);
}

// Shows one line, centred vertically. Text wider than the box is cut at its edges: on the right
// when aligned left, on both sides when centred.
void Painter::text(const Box& box, std::u16string_view text, const TextStyle& style) const {
    if (text.empty()) {
        return;
    }
    // Made before the font and colour are set, so its end puts those back as well as the clip.
    Clip inside(*this, box);
    cairo_t* context = context_.get();
    // Has to come before the font's extents are read, because it is this call that sets the font.
    double width = text_width(text, style);
    cairo_font_extents_t font;
    cairo_font_extents(context, &font);
    double x = style.align == Align::Left     ? box.left
               : style.align == Align::Center ? box.middle_x() - width / 2
                                              : box.right - width;
    // Centres the font's full height, not the letters at hand, so labels in boxes alike share a
    // baseline. With the middle at 20, an ascent of 12 and a descent of 4, the baseline is 24 and
    // the line reaches from 12 to 28.
    double baseline = box.middle_y() + (font.ascent - font.descent) / 2;
    set_color(context, style.color);
    cairo_move_to(context, x, baseline);
    cairo_show_text(context, device::to_utf8(text).c_str());
    // Showing text leaves its end as the current point, from which the next shape's path would
    // begin with a line: a drawing leaves no path behind.
    cairo_new_path(context);
}

// Line breaks in the text are kept, and longer lines are wrapped at spaces. No new line is begun
// once `top` has reached the bottom of the box; the rest of the text is left out.
void Painter::paragraph(const Box& box, std::u16string_view text, const TextStyle& style) const {
    double line_height = style.size * unit_ * 1.3;
    double top = box.top;
    while (!text.empty() && top < box.bottom) {
        // Without a further line break `find` gives npos, which the `min` turns into the rest of
        // the text. The one below keeps the removal of the break from going past the end.
        std::size_t end = std::min(text.find(u'\n'), text.size());
        std::u16string_view rest = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (rest.empty()) {
            top += line_height; // an empty line keeps its place
        }
        // The longest run of whole words that fits; a word wider than the box stands alone.
        while (!rest.empty() && top < box.bottom) {
            // Starts with the whole line and goes back one space at a time. In "one two three"
            // with room for "one two", the first try of 13 characters is too wide and the space at
            // 7 gives the line.
            std::size_t fits = rest.size();
            while (text_width(rest.substr(0, fits), style) > box.width()) {
                std::size_t space = rest.substr(0, fits).find_last_of(u' ');
                // A space at 0 would leave an empty piece, and the loop round this one would then
                // make no progress.
                if (space == std::u16string_view::npos || space == 0) {
                    break;
                }
                fits = space;
            }
            // `this->` is needed because the parameter `text` hides the method of that name.
            this->text({box.left, top, box.right, top + line_height}, rest.substr(0, fits), style);
            top += line_height;
            rest.remove_prefix(fits);
            // The spaces at the break belong to neither line; left in, they would indent the next
            // one.
            while (!rest.empty() && rest.front() == u' ') {
                rest.remove_prefix(1);
            }
        }
    }
}

// Narrows the drawing area for as long as the object lives. The new clip is cut with the one in
// force, so a nested Clip can only make the area smaller. It borrows the painter's context and
// must end before the painter does.
Painter::Clip::Clip(const Painter& painter, const Box& box) : context_(painter.context()) {
    cairo_save(context_);
    cairo_rectangle(context_, box.left, box.top, box.width(), box.height());
    cairo_clip(context_);
}

// Returns to the state of the matching save, so Clips must end in the reverse order of their
// making, as local objects do.
Painter::Clip::~Clip() {
    cairo_restore(context_);
}

// Encodes the picture at its zoomed size. On failure the bytes gathered so far are dropped.
device::Result<std::string> Painter::png() const {
    std::string bytes;
    cairo_surface_flush(surface_.get());
    if (cairo_surface_write_to_png_stream(surface_.get(), append_to_string, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        return device::Failure{ERROR_NOT_ENOUGH_MEMORY, "cannot write the picture as PNG"};
    }
    return bytes;
}

// The zoomed width, as the surface has it: 480 for a width of 240 at zoom 2.
int Painter::picture_width() const {
    return cairo_image_surface_get_width(surface_.get());
}

int Painter::picture_height() const {
    return cairo_image_surface_get_height(surface_.get());
}

// Four bytes a pixel, row by row from the top, with no padding between rows: 240 x 320 gives
// 307200 bytes.
std::vector<std::uint8_t> Painter::rgba() const {
    // Cairo may hold back drawing; the flush brings the pixels up to date before they are read
    // directly.
    cairo_surface_flush(surface_.get());
    int width = picture_width();
    int height = picture_height();
    // A row in memory may be longer than its pixels, so rows are found by the stride, not by width
    // times 4.
    int stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Cairo keeps each pixel as one native-endian 32-bit word, red in its third byte; the
    // picture has no alpha (its top byte means nothing), so every pixel is opaque.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word = 0;
            // Copied rather than read through a cast pointer, which would break the aliasing
            // rules.
            std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
            // The casts keep the lowest byte after each shift: 0x00F25022 gives F2, 50 and 22.
            pixels.push_back(static_cast<std::uint8_t>(word >> 16));
            pixels.push_back(static_cast<std::uint8_t>(word >> 8));
            pixels.push_back(static_cast<std::uint8_t>(word));
            pixels.push_back(0xFF);
        }
    }
    return pixels;
}

} // namespace devsim::screen
