// The stylus acting on the screen: hit-testing and the mouse messages the device posts.
#pragma once

#include "../core/device.h"

#include <memory>
#include <optional>

namespace device::server {

// Where a stylus action's message went: the process whose queue took it, and its place there.
struct StylusDelivery {
    pid_t pid = 0;
    std::uint64_t sequence = 0;
    // An action on a window's scroll bar, whose messages are sent: set once they are answered.
    std::shared_ptr<bool> scroll_bar_done;
    // A press that first activates the window it is on: where the press went once the
    // activation is done (nowhere when the window ate it), unset until then.
    std::shared_ptr<std::optional<StylusDelivery>> after_activation;
};

StylusDelivery apply_stylus(Device& device, protocol::StylusAction action, std::int32_t x,
                            std::int32_t y);

// Whether the program that received a stylus message has dealt with it: it has taken the
// message and is waiting again with no call pending and no procedure it called still running in
// another process, or it is blocked in a wait that does not take messages (a message box, a
// message it sent), so the message waits for later.
bool stylus_input_settled(Device& device, const StylusDelivery& delivery);

// The program is blocked in a wait that takes no messages (a message box, a message it sent)
// with no call pending: what more input does waits until that wait ends.
bool blocked_without_messages(Device& device, pid_t pid);

} // namespace device::server
