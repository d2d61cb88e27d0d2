// The requests on menus themselves: LoadMenuW, and the item calls on any menu handle.
#include "handlers.h"

namespace device::server {

Outcome<protocol::LoadMenuRequest> handle(Device& device, Client& client,
                                          const protocol::LoadMenuRequest& request) {
    auto menu = device.menus.store(request.items, client.pid);
    if (!menu) {
        return protocol::LoadMenuRequest::Reply{0, menu.failure().code};
    }
    return protocol::LoadMenuRequest::Reply{*menu, 0};
}

Outcome<protocol::MenuRequest> handle(Device& device, Client&,
                                      const protocol::MenuRequest& request) {
    return apply_menu_request(device.menus, request);
}

} // namespace device::server
