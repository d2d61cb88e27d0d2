// Whole frames over a blocking stream socket.
#pragma once

#include "../protocol/wire.h"
#include "answer_spin.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace device {

struct Frame {
    wire::FrameHeader header;
    wire::Bytes body;
};

// False when the peer has gone.
bool write_frame(int fd, wire::FrameKind kind, std::uint16_t message,
                 std::span<const std::byte> body);

// Takes frames from one socket, each usually in one read: a read takes whatever the socket
// holds, header and body together, and keeps what belongs to the next frames for them.
class FrameReader {
  public:
    // Nothing when the peer has gone or sent a frame that is too large.
    std::optional<Frame> next(int fd);
    // The device tool's read of a reply: its ReplyPart frames and the Reply frame that ends it,
    // as one Reply frame. Nothing when the peer has gone, sent another kind of frame, or a reply
    // over wire::maximum_reply_size.
    std::optional<Frame> next_reply(int fd);
    // How long one wait for the peer may last before a read gives nothing, in milliseconds; -1,
    // the default, waits for as long as it takes. timed_out() says whether the last read ended so.
    void limit_waits(int milliseconds) { wait_limit_ms_ = milliseconds; }
    bool timed_out() const { return timed_out_; }

  private:
    // A frame's worth of bytes, or nothing when there are not enough yet; `malformed` when its
    // header asks for more than any frame may hold.
    std::optional<Frame> take(bool& malformed);
    // Waits until the socket has something, and reads what it has; false when the peer has gone.
    bool fill(int fd);

    std::vector<std::byte> buffer_; // its size is its capacity: bytes [begin_, end_) are unread
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    AnswerSpin spin_; // how this connection's waits look before they sleep
    int wait_limit_ms_ = -1;
    bool timed_out_ = false;
};

} // namespace device
