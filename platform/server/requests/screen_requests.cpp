// The screen as the device tool draws it: the window tree with the display and the tap-and-hold
// in progress, now or once it differs from what the tool saw last.
#include "handlers.h"

#include "../window_manager/window_snapshot.h"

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
    const auto& display = device.settings().display;
    screen.display = {display.width,          display.height,          display.dpi,
                      display.taskbar_height, display.menu_bar_height, display.landscape};
    for (WindowHandle handle : device.windows.top_level()) {
        if (const Window* window = device.windows.find(handle)) {
            screen.windows.push_back(snapshot_window(device, *window));
        }
    }
    screen.gesture = gesture_in_progress(device);
    if (const Stylus& stylus = device.input.stylus(); stylus.down) {
        screen.stylus = protocol::StylusSnapshot{stylus.x, stylus.y};
    }
    screen.fingerprint = fingerprint_of(screen);
    screen.time_ms = milliseconds_since_start(device, Clock::now());
    return screen;
}

} // namespace

Outcome<protocol::ScreenRequest> handle(Device& device, Client&,
                                        const protocol::ScreenRequest& request) {
    if (request.changed_from == 0) {
        return screen_now(device);
    }
    // Looked at after every change the device makes; an idle device makes none, so a waiting
    // view costs nothing until something happens.
    std::uint64_t seen = request.changed_from;
    return answer_when<Reply>(
        [&device, seen]() -> std::optional<Reply> {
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
