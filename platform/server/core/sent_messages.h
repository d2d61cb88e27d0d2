// Sending messages from the server one after another: each is sent when the one before it has
// been answered, as a thread of the device would send them.
#pragma once

#include "device.h"

#include <functional>
#include <vector>

namespace device::server {

struct SentMessage {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};

// What a window that has just been created hears of its size and place: WM_SIZE, then WM_MOVE.
std::vector<SentMessage> first_place_messages(const Window& window);

void send_in_order(Device& device, std::vector<SentMessage> sends, std::function<void()> done);

// Sends WM_COMMAND with a control's notification code to the control's parent.
void notify_parent(Device& device, WindowHandle control, std::uint32_t code,
                   std::function<void()> done);

} // namespace device::server
