// The request that makes a soft-key menu bar.
#include "handlers.h"

#include "../window_manager/controls/menu_bars.h"

namespace device::server {

// Answers at once with a handle and code 0, or handle 0 and an error code. While failing_menu_bars
// is above zero, a request uses up one, is logged as a fault and fails before create_menu_bar
// runs: a count of 2 fails two requests.
Outcome<protocol::CreateMenuBarRequest> handle(Device& device, Client& client,
                                               const protocol::CreateMenuBarRequest& request) {
    using Reply = protocol::CreateMenuBarRequest::Reply;
    if (device.faults.failing_menu_bars > 0) {
        --device.faults.failing_menu_bars;
        Json fields;
        fields["what"] = "menu-bar";
        fields["pid"] = client.pid;
        device.log.record("fault", std::move(fields));
        return Reply{0, ERROR_NOT_ENOUGH_MEMORY};
    }
    auto bar = create_menu_bar(device, client.pid, request);
    if (!bar) {
        return Reply{0, bar.failure().code};
    }
    return Reply{*bar, 0};
}

} // namespace device::server
