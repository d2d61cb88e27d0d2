// Whole frames over a blocking stream socket.
#pragma once

#include "../protocol/wire.h"

#include <optional>
#include <span>

namespace device {

struct Frame {
    wire::FrameHeader header;
    wire::Bytes body;
};

// False when the peer has gone.
bool write_frame(int fd, wire::FrameKind kind, std::uint16_t message,
                 std::span<const std::byte> body);
// Nothing when the peer has gone or sent a frame that is too large.
std::optional<Frame> read_frame(int fd);
// The device tool's read of a reply: its ReplyPart frames and the Reply frame that ends it, as
// one Reply frame. Nothing when the peer has gone, sent another kind of frame, or a reply over
// wire::maximum_reply_size.
std::optional<Frame> read_reply(int fd);

} // namespace device
