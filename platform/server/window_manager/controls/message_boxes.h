// Message boxes: platform windows of class "MessageBox" with one button per possible answer.
// The program that opened one waits until it is answered, by a tap on a button or by the device
// tool.
#pragma once

#include "../../core/device.h"

#include <optional>
#include <string>

namespace device::server {

WindowHandle open_message_box(Device& device, pid_t caller, WindowHandle owner,
                              const std::u16string& text, const std::u16string& caption,
                              std::uint32_t style);
// The answer, once given; the box is then closed.
std::optional<std::int32_t> take_message_box_answer(Device& device, WindowHandle box);
// Answers the topmost open box; fails when none is open or it has no such button.
Result<WindowHandle> answer_message_box(Device& device, std::int32_t answer);
// A tap on one of a box's buttons.
void press_message_box_button(Device& device, WindowHandle button);

// The caption of an open message box; nothing for any other window.
std::optional<std::u16string> message_box_caption(const Device& device, WindowHandle box);

// Places an open message box in the middle of the screen, its buttons side by side along its
// bottom: when it opens and when the screen turns.
void place_message_box(Device& device, WindowHandle box);

} // namespace device::server
