// A PNG read back for tests that look at what the screen shows, pixel by pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tapdock::testing {

struct Pixel {
    int red = 0, green = 0, blue = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row

    Pixel at(int x, int y) const;
    // The darkest pixel (least red + green + blue) in a rectangle, its edges cut to the picture.
    Pixel darkest(int left, int top, int right, int bottom) const;
    // Whether some pixel in the rectangle is clearly green: the mark of a check box.
    bool has_green(int left, int top, int right, int bottom) const;
};

std::optional<Picture> read_picture(const std::filesystem::path& file);

} // namespace tapdock::testing
