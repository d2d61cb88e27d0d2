#include "window_manager.h"

#include "controls/builtin_controls.h"
#include "services/activation.h"
#include "services/window_scroll_bar.h"

namespace device::server {

void install_window_manager(Device& device) {
    register_builtin_classes(device);
    device.window_manager = {.prepare_window = give_initial_scroll_bar,
                             .window_leaving = activate_next};
}

} // namespace device::server
