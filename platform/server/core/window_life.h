// A window's life as the device runs it: its making (WM_CREATE, then its first size and place)
// and its end (WM_DESTROY to it and then to its children, each parent before its children; once
// all of them have had it, WM_NCDESTROY the other way round: children before their parent). The
// window manager's hooks (window_manager_hooks.h) take part in both.
#pragma once

#include "device.h"

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace device::server {

// `done` gets the new window, or 0 and the error when it could not be made.
void create_window(Device& device, Window window,
                   std::function<void(WindowHandle, std::uint32_t)> done);
void destroy_window(Device& device, WindowHandle handle, std::function<void()> done);
// Records in the event log that the window's procedure changed, by `by`, for `reason` if given.
void log_procedure_change(Device& device, const Window& window, pid_t by,
                          const char* reason = nullptr);

} // namespace device::server
