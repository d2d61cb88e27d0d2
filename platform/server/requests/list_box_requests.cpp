// A program's batch of list box additions: the contents it starts from, and its texts.
#include "handlers.h"

#include "../window_manager/controls/list_box.h"

namespace device::server {

Outcome<protocol::ListBoxContentsRequest> handle(Device& device, Client& client,
                                                 const protocol::ListBoxContentsRequest& request) {
    return list_box_contents(device, request.window, client.pid);
}

Outcome<protocol::ListBoxAddRequest> handle(Device& device, Client&,
                                            const protocol::ListBoxAddRequest& request) {
    return protocol::ListBoxAddRequest::Reply{
        add_list_box_items(device, request.window, request.texts, request.revision)};
}

} // namespace device::server
