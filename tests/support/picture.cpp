/*
 * Loads a PNG through cairo into one packed vector of colours and answers questions about its
 * pixels. read_picture leaves out cairo's row padding, so at can index by width alone. The two
 * searches clip their rectangle to the picture and go through at row by row, with right and bottom
 * exclusive.
 */
#include "picture.h"

#include <cairo.h>

#include <algorithm>

namespace tapdock::testing {

// Does no range check: x must be in 0..width-1 and y in 0..height-1.
Pixel Picture::at(int x, int y) const {
    std::uint32_t value = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)];
    return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>(value & 0xFF)};
}

Pixel Picture::darkest(int left, int top, int right, int bottom) const {
    // White is the starting value, so an empty rectangle gives white, and of equally dark pixels
    // the first one met is kept.
    Pixel found{255, 255, 255};
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            Pixel pixel = at(x, y);
            if (pixel.red + pixel.green + pixel.blue < found.red + found.green + found.blue) {
                found = pixel;
            }
        }
    }
    return found;
}

bool Picture::has_green(int left, int top, int right, int bottom) const {
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
            Pixel pixel = at(x, y);
            // With red and blue at 100, green 161 passes and green 160 does not.
            if (pixel.green > pixel.red + 60 && pixel.green > pixel.blue + 60) {
                return true;
            }
        }
    }
    return false;
}

std::optional<Picture> read_picture(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo hands back an error surface rather than null, and that too is released.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    Picture picture;
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace tapdock::testing
