/*
 * Turns the stylus and the scrolling keys on a window's standard vertical bar into WM_VSCROLL
 * messages. A stylus action enters through apply_stylus_to_scroll_bar, which makes the screen
 * point an offset along the bar and hands it to press, drag or lift. These three share the
 * ScrollBarState kept on the window: press records the part and the grab offset, drag relies on
 * both, and lift clears the part. State is written before a message goes out, because the window's
 * procedure may change or remove the bar while it answers.
 */
#include "window_scroll_bar.h"

#include "scroll_bar_rules.h"

#include "../../core/control_windows.h"
#include "../../core/geometry.h"
#include "../../core/message_words.h"
#include "../../core/sent_messages.h"

#include "../../../include/device_constants.h"

#include <vector>

namespace device::server {

namespace {

// A window that is not a built-in control keeps the bar; a built-in one keeps it only if its
// descriptor says so.
bool keeps_standard_scroll_bar(const Device& device, const Window& window) {
    const ControlDescriptor* control = builtin_control_of(device, window);
    return control == nullptr || control->standard_scroll_bar;
}

// Null stands both for no bar and for a hidden one. The pointer leads into the window's own state,
// so it must not outlive that window or its bar.
const ScrollBarState* shown_bar(const Window& window) {
    const auto& bar = window.vertical_scroll;
    return bar && bar->visible ? &*bar : nullptr;
}

// The subtraction is done in 64 bits and saturated, so a window far off the left of the screen
// cannot overflow. With a right edge of 240 and a width of 13 the strip runs from 227 to 240.
Rect bar_rect(const Device& device, const Window& window) {
    Rect screen = device.windows.screen_rect(window);
    std::int32_t width = scroll_bar_width(device.settings().display.dpi);
    return {saturate(std::int64_t{screen.right} - width), screen.top, screen.right, screen.bottom};
}

// The right and bottom edges lie outside: a strip from 227 to 240 holds x from 227 to 239.
bool contains(const Rect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The code takes the low word of wParam and the position the high word, so code 5 at position 20
// gives 20 * 65536 + 5 = 1310725. Only 16 bits of the position fit.
std::uint64_t scroll_code(std::uint32_t code, std::int32_t position = 0) {
    return static_cast<std::uint64_t>(pack_words(code, static_cast<std::uint32_t>(position)));
}

void send_scroll(Device& device, WindowHandle window, std::vector<std::uint64_t> codes,
                 std::function<void()> done) {
    std::vector<SentMessage> sends;
    for (std::uint64_t code : codes) {
        sends.push_back({window, WM_VSCROLL, code, 0});
    }
    send_in_order(device, std::move(sends), std::move(done));
}

// press deals with Thumb and None before it asks for a code, so the final return serves only to
// give those two a value.
std::uint32_t code_of(ScrollBarPart part) {
    switch (part) {
        case ScrollBarPart::LineUp:
            return SB_LINEUP;
        case ScrollBarPart::PageUp:
            return SB_PAGEUP;
        case ScrollBarPart::PageDown:
            return SB_PAGEDOWN;
        case ScrollBarPart::LineDown:
            return SB_LINEDOWN;
        case ScrollBarPart::Thumb:
        case ScrollBarPart::None:
            break;
    }
    return SB_ENDSCROLL;
}

void press(Device& device, Window& window, ScrollBarState& bar, std::int32_t offset,
           std::int32_t length, std::function<void()> done) {
    std::int32_t width = scroll_bar_width(device.settings().display.dpi);
    ScrollBarPart part = part_at(bar.info, length, width, offset);
    // Recorded for None too, which replaces the part of an earlier press and makes
    // scroll_bar_pressed answer false.
    bar.pressed = part;
    if (part == ScrollBarPart::None) {
        done(); // a bar that cannot move takes the press and does nothing
        return;
    }
    if (part == ScrollBarPart::Thumb) {
        // Keeps the thumb from jumping to the stylus: a thumb whose top is at 30, taken at 36,
        // gives a grab offset of 6, and a move to 50 then puts its top at 44.
        bar.grab_offset = offset - thumb_extent(bar.info, length, width).top;
        bar.info.track_position = bar.info.position;
        done();
        return;
    }
    send_scroll(device, window.handle, {scroll_code(code_of(part))}, std::move(done));
}

void drag(Device& device, Window& window, ScrollBarState& bar, std::int32_t offset,
          std::int32_t length, std::function<void()> done) {
    std::int32_t width = scroll_bar_width(device.settings().display.dpi);
    std::int32_t position = position_at_thumb(bar.info, length, width, offset - bar.grab_offset);
    // Several pixels can stand for one position, so a move that stays within it sends nothing.
    if (position == bar.info.track_position) {
        done();
        return;
    }
    bar.info.track_position = position;
    send_scroll(device, window.handle, {scroll_code(SB_THUMBTRACK, position)}, std::move(done));
}

// After a drag the window hears where the thumb was let go while the track position still
// holds it; the end of the action comes once the bar has let the thumb go.
void lift(Device& device, WindowHandle handle, ScrollBarState& bar, std::function<void()> done) {
    ScrollBarPart part = bar.pressed;
    if (part == ScrollBarPart::None) {
        done();
        return;
    }
    // Looks the window up again by its handle, since it may have been destroyed or lost its bar
    // while it answered SB_THUMBPOSITION; a reference to the bar could dangle by then.
    auto release_and_end = [&device, handle, done] {
        Window* window = device.windows.find(handle);
        if (window == nullptr || !window->vertical_scroll) {
            done();
            return;
        }
        window->vertical_scroll->pressed = ScrollBarPart::None;
        // Takes the position as it is now, which includes what the window set in answer to the
        // drag.
        window->vertical_scroll->info.track_position = window->vertical_scroll->info.position;
        send_scroll(device, handle, {scroll_code(SB_ENDSCROLL)}, done);
    };
    // An arrow or a page area was never dragged, so its action ends without SB_THUMBPOSITION.
    if (part != ScrollBarPart::Thumb) {
        release_and_end();
        return;
    }
    send_scroll(device, handle, {scroll_code(SB_THUMBPOSITION, bar.info.track_position)},
                release_and_end);
}

} // namespace

void give_initial_scroll_bar(const Device& device, Window& window) {
    if ((window.style & WS_VSCROLL) != 0 && keeps_standard_scroll_bar(device, window)) {
        window.vertical_scroll = initial_scroll_bar();
    }
}

// Replaces the whole state, including the pressed part and the grab offset, so a caller changing a
// bar in use should start from a copy of the present one.
void store_scroll_bar(Window& window, const ScrollBarState& bar) {
    window.vertical_scroll = bar;
    if (bar.visible) {
        window.style |= WS_VSCROLL;
    } else {
        window.style &= ~static_cast<std::uint32_t>(WS_VSCROLL);
    }
}

WindowHandle scroll_bar_under(const Device& device, WindowHandle hit, std::int32_t x,
                              std::int32_t y) {
    std::vector<const Window*> chain; // the hit window, then its parents
    for (const Window* window = device.windows.inspect(hit); window != nullptr;
         window = device.windows.find(window->parent)) {
        chain.push_back(window);
    }
    // Walks the chain backwards, from the outermost window in to the hit one, so that where bars
    // overlap the outer one wins.
    for (auto window = chain.rbegin(); window != chain.rend(); ++window) {
        if (shown_bar(**window) != nullptr && contains(bar_rect(device, **window), x, y)) {
            return (*window)->handle;
        }
    }
    return 0;
}

bool scroll_bar_pressed(const Device& device, WindowHandle handle) {
    const Window* window = device.windows.inspect(handle);
    return window != nullptr && window->vertical_scroll &&
           window->vertical_scroll->pressed != ScrollBarPart::None;
}

void apply_stylus_to_scroll_bar(Device& device, WindowHandle handle, protocol::StylusAction action,
                                std::int32_t y, std::function<void()> done) {
    Window* window = device.windows.find(handle);
    if (window == nullptr || !window->vertical_scroll) {
        done();
        return;
    }
    ScrollBarState& bar = *window->vertical_scroll;
    Rect place = bar_rect(device, *window);
    // Negative above the bar and beyond its length below it, as a drag may leave the strip; x
    // plays no part once the press has begun.
    std::int32_t offset = saturate(std::int64_t{y} - place.top);
    std::int32_t length = height_of(place);
    switch (action) {
        case protocol::StylusAction::Down:
            press(device, *window, bar, offset, length, std::move(done));
            return;
        case protocol::StylusAction::Move:
            if (bar.pressed == ScrollBarPart::Thumb) {
                drag(device, *window, bar, offset, length, std::move(done));
            } else {
                // Moves after a press on an arrow or a page area do not repeat the scroll.
                done();
            }
            return;
        case protocol::StylusAction::Up:
            lift(device, handle, bar, std::move(done));
            return;
    }
    done();
}

// On false `done` is not called, so the caller must not wait for it. A bar that is hidden or
// cannot move counts as none.
bool scroll_by_key(Device& device, protocol::HardwareKey key, std::function<void()> done) {
    const Window* window = device.windows.inspect(device.windows.foreground);
    const ScrollBarState* bar = window != nullptr ? shown_bar(*window) : nullptr;
    if (bar == nullptr || !is_scrollable(bar->info)) {
        return false;
    }
    using protocol::HardwareKey;
    // Any key other than PageUp, PageDown and Home is taken as End, so the caller must pass only
    // these four.
    std::uint32_t code = key == HardwareKey::PageUp     ? SB_PAGEUP
                         : key == HardwareKey::PageDown ? SB_PAGEDOWN
                         : key == HardwareKey::Home     ? SB_TOP
                                                        : SB_BOTTOM;
    send_scroll(device, window->handle, {scroll_code(code), scroll_code(SB_ENDSCROLL)},
                std::move(done));
    return true;
}

} // namespace device::server
