// devsim-draw compare: the screen as it is now against a golden picture. The screen is drawn
// as `screenshot` draws it, at one picture pixel a device pixel, and read back with the golden
// one as pixels; two pixels are the same when no colour channel of them is further apart than
// the tolerance.
#include "../device/requests.h"
#include "screen.h"

#include "../screen/screen_renderer.h"

#include <cairo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// Lets a unique_ptr own a cairo surface, so every early return in this file drops its reference
// without a call of its own.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// A PNG file as 32-bit pixels, or nothing when it cannot be read.
Surface read_png(const fs::path& file) {
    // cairo answers a missing or broken file with a surface in an error state, not with null, so
    // the status has to be asked. The null returned below is what callers test for.
    Surface read(cairo_image_surface_create_from_png(file.c_str()));
    if (cairo_surface_status(read.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    int width = cairo_image_surface_get_width(read.get());
    int height = cairo_image_surface_get_height(read.get());
    // Drawn onto a surface of one format, whatever the file's was.
    Surface pixels(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // The new surface starts out black and has no alpha, so see-through parts of the file come out
    // blended with black. The context holds its own reference to the surface until it is
    // destroyed.
    cairo_t* context = cairo_create(pixels.get());
    cairo_set_source_surface(context, read.get(), 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    // Drawing must be flushed before `pixel_at` reads the surface's memory directly.
    cairo_surface_flush(pixels.get());
    return pixels;
}

// The colour of one pixel as 0xRRGGBB. Rows are found by the stride, which may be more than width
// * 4, and the top byte is masked off because RGB24 leaves it unused. x and y must lie inside the
// surface; nothing here checks them.
std::uint32_t pixel_at(cairo_surface_t* surface, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + x * 4, sizeof pixel);
    return pixel & 0xFFFFFF;
}

// Writes behind cairo's back: the caller flushes the surface before the first call and marks it
// dirty after the last.
void set_pixel(cairo_surface_t* surface, int x, int y, std::uint32_t value) {
    unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::memcpy(row + x * 4, &value, sizeof value);
}

// Judges blue, green and red each on its own, so differences never add up. With a tolerance of 2,
// channels of 16 and 18 match, while 16 and 19 do not, whatever the other two channels say.
bool close_enough(std::uint32_t first, std::uint32_t second, int tolerance) {
    for (int shift : {0, 8, 16}) {
        int one = static_cast<int>((first >> shift) & 0xFF);
        int other = static_cast<int>((second >> shift) & 0xFF);
        if (std::abs(one - other) > tolerance) {
            return false;
        }
    }
    return true;
}

// The golden picture faded to a third, with every pixel that differs in red: where the screen
// moved shows at a glance. Counts the pixels that differ.
long long write_difference(cairo_surface_t* golden, cairo_surface_t* actual, int tolerance,
                           const fs::path& file) {
    // The loop runs over the golden picture's size and reads `actual` at the same places, so both
    // must be equally large; `compare_screen` makes sure of it first.
    int width = cairo_image_surface_get_width(golden);
    int height = cairo_image_surface_get_height(golden);
    Surface difference(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_surface_flush(difference.get());
    long long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t expected = pixel_at(golden, x, y);
            if (!close_enough(expected, pixel_at(actual, x, y), tolerance)) {
                ++differing;
                set_pixel(difference.get(), x, y, 0xFF0000);
                continue;
            }
            std::uint32_t faded = 0;
            for (int shift : {0, 8, 16}) {
                std::uint32_t channel = (expected >> shift) & 0xFF;
                // Maps 0..255 to 170..255: 0 gives 170 and 255 gives 170 + 85 = 255, so a channel
                // never spills into the next. As no faded channel is below 170, pure red cannot be
                // mistaken for a faded pixel.
                faded |= (170 + channel / 3) << shift;
            }
            set_pixel(difference.get(), x, y, faded);
        }
    }
    cairo_surface_mark_dirty(difference.get());
    if (differing > 0) {
        cairo_surface_write_to_png(difference.get(), file.c_str());
    }
    return differing;
}

bool write_file(const fs::path& file, const std::string& bytes) {
    std::error_code error;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so a failure such as a full disk may show only
    // after it.
    out.close();
    if (!out) {
        report("cannot write " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int compare_screen(const fs::path& root, const ScreenComparison& comparison) {
    auto screen = ask_device(root, device::protocol::ScreenRequest{});
    if (!screen) {
        return 2;
    }
    auto png = screen::render_png(*screen, 1);
    if (!png) {
        report(png.failure().message);
        return 2;
    }
    // An update ends here: `actual` and `difference` are not touched.
    if (comparison.update) {
        return write_file(comparison.golden, *png) ? 0 : 2;
    }
    // Written before the golden picture is looked for, so the screen is there to look at even when
    // there is none.
    if (!write_file(comparison.actual, *png)) {
        return 2;
    }
    Surface golden = read_png(comparison.golden);
    if (!golden) {
        report("no golden picture " + comparison.golden.string() +
               " (devsim test --update or devsim mark writes it)");
        return 1;
    }
    Surface actual = read_png(comparison.actual);
    if (!actual) {
        report("cannot read back " + comparison.actual.string());
        return 2;
    }
    int width = cairo_image_surface_get_width(actual.get());
    int height = cairo_image_surface_get_height(actual.get());
    // Pictures of different sizes are not compared pixel by pixel, and no difference picture is
    // written for them.
    if (cairo_image_surface_get_width(golden.get()) != width ||
        cairo_image_surface_get_height(golden.get()) != height) {
        report("the screen is " + std::to_string(width) + " x " + std::to_string(height) +
               ", the golden picture " + comparison.golden.string() + " " +
               std::to_string(cairo_image_surface_get_width(golden.get())) + " x " +
               std::to_string(cairo_image_surface_get_height(golden.get())));
        return 1;
    }
    long long differing =
        write_difference(golden.get(), actual.get(), comparison.tolerance, comparison.difference);
    if (differing > 0) {
        report(std::to_string(differing) + " pixels differ from " + comparison.golden.string() +
               ": the screen is " + comparison.actual.string() + ", the difference in red " +
               comparison.difference.string());
        return 1;
    }
    return 0;
}

} // namespace devsim
