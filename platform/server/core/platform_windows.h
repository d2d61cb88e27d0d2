// Making the platform's own windows (dialog frames, menu bars, popups, the taskbar's buttons)
// straight in the window tree, as the device shows them: a visible top-level window is logged
// as "window-shown", as every program's is. A top-level window that is hidden is logged as
// "window-hidden".
#pragma once

#include "device.h"

namespace device::server {

WindowHandle create_platform_window(Device& device, Window window);
void log_window_shown(Device& device, const Window& window);
void log_window_hidden(Device& device, const Window& window);

} // namespace device::server
