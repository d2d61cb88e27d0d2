// The screen as the device tool draws it: the window tree with the display and the tap-and-hold
// in progress, now or once it differs from what the tool saw last.
#include "handlers.h"

#include "../window_manager/snapshot_window.h"

namespace device::server {

namespace {

using Reply = protocol::ScreenRequest::Reply;

std::int64_t milliseconds_since_start(const Device& device, TimePoint when) {
    return std::chrono::duration_cast<Milliseconds>(when - device.started()).count();
}

// The stylus held still on a press that a program is telling a tap from a tap-and-hold.
std::optional<protocol::GestureSnapshot> gesture_in_progress(const Device& device) {
    const Stylus& stylus = device.input.stylus();
    if (!stylus.down || stylus.moved_away || stylus.press != device.input.recognised_press) {
        return std::nullopt;
    }
    auto delay = device.settings().long_hold_delay ? Input::long_hold_delay : Input::hold_delay;
    return protocol::GestureSnapshot{stylus.down_x, stylus.down_y,
                                     milliseconds_since_start(device, stylus.down_time),
                                     static_cast<std::uint32_t>(delay.count())};
}

// Where the stylus touches the screen, while it does.
std::optional<protocol::StylusSnapshot> stylus_now(const Device& device) {
    const Stylus& stylus = device.input.stylus();
    if (!stylus.down) {
        return std::nullopt;
    }
    return protocol::StylusSnapshot{stylus.x, stylus.y};
}

protocol::DisplaySnapshot display_now(const Device& device) {
    const auto& display = device.settings().display;
    return {display.width,          display.height,          display.dpi,
            display.taskbar_height, display.menu_bar_height, display.landscape};
}

// FNV-1a over the screen's bytes: what is drawn changes, the fingerprint changes. Never 0, which
// a request uses to ask for the screen as it is.
std::uint64_t fingerprint_of(const Reply& screen) {
    wire::Writer writer;
    writer.write(screen.display);
    writer.write(screen.windows);
    writer.write(screen.gesture);
    writer.write(screen.stylus);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::byte octet : writer.take()) {
        hash = (hash ^ static_cast<std::uint64_t>(octet)) * 0x100000001b3ull;
    }
    return hash == 0 ? 1 : hash;
}

Reply screen_now(const Device& device) {
    Reply screen;
    screen.display = display_now(device);
    screen.windows = snapshot_top_level_windows(device);
    screen.gesture = gesture_in_progress(device);
    screen.stylus = stylus_now(device);
    screen.fingerprint = fingerprint_of(screen);
    screen.time_ms = milliseconds_since_start(device, Clock::now());
    return screen;
}

// What the screen is drawn from besides the windows' own fields: equal keys, the same screen. An
// open popup shows its menu's items, which change without any window changing, so while one is
// open no key is given and the screen is built to be compared.
std::optional<wire::Bytes> screen_key(const Device& device) {
    if (device.menus.open_popup != 0) {
        return std::nullopt;
    }
    wire::Writer writer;
    writer.write(device.windows.changes());
    writer.write(device.windows.focus);
    writer.write(device.windows.foreground);
    writer.write(display_now(device));
    writer.write(gesture_in_progress(device));
    writer.write(stylus_now(device));
    return writer.take();
}

} // namespace

Outcome<protocol::ScreenRequest> handle(Device& device, Client&,
                                        const protocol::ScreenRequest& request) {
    if (request.changed_from == 0) {
        return screen_now(device);
    }
    // Looked at after every change the device makes; an idle device makes none, so a waiting
    // view costs nothing until something happens. The screen is built again only when what it
    // is drawn from has changed since the last look: a message that changes no window costs
    // the view's wait a few comparisons, however many windows the device holds.
    std::uint64_t seen = request.changed_from;
    auto looked_at = std::make_shared<std::optional<wire::Bytes>>();
    return answer_when<Reply>(
        [&device, seen, looked_at]() -> std::optional<Reply> {
            auto key = screen_key(device);
            if (key && key == *looked_at) {
                return std::nullopt;
            }
            *looked_at = std::move(key);
            Reply screen = screen_now(device);
            if (screen.fingerprint == seen) {
                return std::nullopt;
            }
            return screen;
        },
        Timeout<Reply>{Clock::now() + Milliseconds(request.timeout_ms),
                       [&device] { return screen_now(device); }});
}

} // namespace device::server
