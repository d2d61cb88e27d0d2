// The device tool turns the screen.
#include "handlers.h"

#include "../window_manager/display_rotation.h"

#include <memory>

namespace device::server {

Outcome<protocol::RotateRequest> handle(Device& device, Client&,
                                        const protocol::RotateRequest& request) {
    using Reply = protocol::RotateRequest::Reply;
    // The callback fills this shared slot and the poll reads it. Until rotate_display calls back
    // it stays empty, which keeps the tool waiting in its request.
    auto reply = std::make_shared<std::optional<Reply>>();
    rotate_display(device, request.landscape, [reply] { *reply = Reply{""}; });
    return answer_when<Reply>([reply] { return *reply; });
}

} // namespace device::server
