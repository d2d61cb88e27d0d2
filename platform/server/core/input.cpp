/*
 * Keeps the state of the latest stylus press, from down through moves to up.
 */
#include "input.h"

#include <cstdlib>

namespace device::server {

void Input::stylus_down(std::int32_t x, std::int32_t y, TimePoint now) {
    stylus_.down = true;
    stylus_.x = stylus_.down_x = x;
    stylus_.y = stylus_.down_y = y;
    stylus_.down_time = now;
    stylus_.moved_away = false;
    ++stylus_.press;
}

void Input::stylus_move(std::int32_t x, std::int32_t y) {
    stylus_.x = x;
    stylus_.y = y;
    // Each axis counts on its own: 5 pixels away still holds, 6 does not, and moving back does not
    // clear the mark.
    if (std::abs(x - stylus_.down_x) > hold_tolerance ||
        std::abs(y - stylus_.down_y) > hold_tolerance) {
        stylus_.moved_away = true;
    }
}

void Input::stylus_up(std::int32_t x, std::int32_t y) {
    // The lifting point counts as a move too, so it can still end a hold.
    stylus_move(x, y);
    stylus_.down = false;
}

} // namespace device::server
