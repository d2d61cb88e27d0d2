// What the request handlers ask of the list box control: the contents a program's batch of
// additions starts from, and the batch's texts added.
#pragma once

#include "../../core/device.h"

#include "../../../protocol/protocol.h"

#include <string>
#include <vector>

namespace device::server {

// What a list box holds, when `caller` may batch additions to it: it is the caller's own window
// and the platform's list box runs it with nothing in front.
protocol::ListBoxContentsRequest::Reply list_box_contents(const Device& device, WindowHandle window,
                                                          pid_t caller);
// Adds each text as LB_ADDSTRING does, in order; a window that is no list box takes nothing.
// True when the list was at `revision`, the count of its changes the caller's copy is of.
bool add_list_box_items(Device& device, WindowHandle window, std::vector<std::u16string> texts,
                        std::uint64_t revision);

} // namespace device::server
