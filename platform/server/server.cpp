/*
 * Runs the event loop with the window manager's set-up step and the request dispatcher plugged in,
 * returning its result.
 */
#include "server.h"

#include "core/event_loop.h"
#include "requests/handlers.h"
#include "window_manager/window_manager.h"

#include <utility>

namespace device::server {

int run_server(DeviceSettings settings, int ready_fd) {
    return run_event_loop(std::move(settings), ready_fd,
                          {.set_up = install_window_manager, .run_request = dispatch_request});
}

} // namespace device::server
