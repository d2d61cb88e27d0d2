/*
 * Converts dialog units to pixels in integer arithmetic: dialog_base_units derives the base units
 * from font size and density, and dialog_rect_to_pixels applies them to a rectangle.
 */
#include "dialog_units.h"

namespace device::server {

namespace {

constexpr std::int32_t reference_points = 8;
constexpr std::int32_t reference_dpi = 96;
constexpr std::int32_t reference_width = 6;
constexpr std::int32_t reference_height = 13;

// value * numerator / denominator, rounded half away from zero.
std::int32_t scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    std::int64_t product = value * numerator;
    std::int64_t half = denominator / 2;
    // Division truncates toward zero, so the half takes the product's sign: 7 * 6 / 4 gives 44 / 4
    // = 11, and -7 gives -11.
    std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<std::int32_t>(rounded);
}

} // namespace

BaseUnits dialog_base_units(std::uint16_t point_size, std::int32_t dpi) {
    std::int32_t points = point_size == 0 ? reference_points : point_size;
    std::int64_t scale_denominator = std::int64_t{reference_points} * reference_dpi;
    BaseUnits units;
    // Size and density go into one division, so rounding happens once. 10 points at 96 dpi give 60
    // * 96 / 768 = 7.5, rounded to 8.
    units.horizontal = scale(std::int64_t{reference_width} * points, dpi, scale_denominator);
    units.vertical = scale(std::int64_t{reference_height} * points, dpi, scale_denominator);
    return units;
}

protocol::Rect dialog_rect_to_pixels(const BaseUnits& units, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height) {
    std::int32_t left = scale(x, units.horizontal, 4);
    std::int32_t top = scale(y, units.vertical, 8);
    // The size is scaled apart from the position, so equal widths stay equal in pixels wherever
    // they start.
    return {left, top, left + scale(width, units.horizontal, 4),
            top + scale(height, units.vertical, 8)};
}

} // namespace device::server
