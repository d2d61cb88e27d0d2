// What the window manager, above the core, adds to a window's life: the core calls these hooks
// and the window manager fills them in when the server starts (window_manager/window_manager.h).
// An empty hook adds nothing. The built-in controls' procedures need no hook: the core runs them
// through their descriptors (control_descriptor.h).
#pragma once

#include "windows.h"

#include <functional>

namespace device::server {

class Device;

struct WindowManagerHooks {
    // What it does to every window about to be made: gives it its scroll bar.
    void (*prepare_window)(const Device& device, Window& window) = nullptr;
    // What it does before a window ends: gives activation on when it was the active window;
    // `done` goes on with the window's end.
    void (*window_leaving)(Device& device, WindowHandle window,
                           std::function<void()> done) = nullptr;
};

} // namespace device::server
