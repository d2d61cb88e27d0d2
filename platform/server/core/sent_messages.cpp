/*
 * Turns lists of messages into a chain of sends in which each answer starts the next.
 */
#include "sent_messages.h"

#include "geometry.h"
#include "message_words.h"
#include "run_in_sequence.h"

#include "../../include/device_constants.h"

#include <memory>

namespace device::server {

void send_in_order(Device& device, std::vector<SentMessage> sends, std::function<void()> done) {
    // The list is shared with the step below because later steps can run after this function has
    // returned. The device is held by reference and has to outlive the sequence.
    auto messages = std::make_shared<const std::vector<SentMessage>>(std::move(sends));
    run_in_sequence(
        messages->size(),
        [&device, messages](std::size_t index, std::function<void()> next) {
            const SentMessage& message = (*messages)[index];
            // The answer is not looked at, so an empty one moves the sequence on as well.
            device.send_message(message.window, message.message, message.wparam, message.lparam, {},
                                [next](std::optional<protocol::ProcedureResult>) { next(); });
        },
        std::move(done));
}

void notify_parent(Device& device, WindowHandle control, std::uint32_t code,
                   std::function<void()> done) {
    const Window* window = device.windows.inspect(control);
    if (window == nullptr || window->parent == 0) {
        // Even with nobody to notify, done has to run, or the caller's own sequence would stop
        // here.
        done();
        return;
    }
    auto wparam = static_cast<std::uint64_t>(
        pack_words(static_cast<std::uint32_t>(window->control_id), code));
    send_in_order(device,
                  {{window->parent, WM_COMMAND, wparam, static_cast<std::int64_t>(control)}},
                  std::move(done));
}

std::vector<SentMessage> first_place_messages(const Window& window) {
    const Rect& place = window.rect;
    auto size = pack_words(static_cast<std::uint32_t>(width_of(place)),
                           static_cast<std::uint32_t>(height_of(place)));
    auto origin =
        pack_words(static_cast<std::uint32_t>(place.left), static_cast<std::uint32_t>(place.top));
    // A window from (10, 20) to (110, 70) hears a size of 100 by 50, then a position of 10, 20.
    return {{window.handle, WM_SIZE, SIZE_RESTORED, size}, {window.handle, WM_MOVE, 0, origin}};
}

} // namespace device::server
