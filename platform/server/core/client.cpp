/*
 * Turns messages into framed bytes at the end of a client's output, and cuts whole frames from the
 * front of its input. Only buffers change here; queue_frame also enters the client's id in the
 * outbox, if it has one.
 */
#include "client.h"

#include <cstring>

namespace device::server {

void Client::queue_frame(wire::FrameKind kind, std::uint16_t message, const wire::Bytes& body) {
    if (outbox != nullptr) {
        outbox->insert(id);
    }
    std::span<const std::byte> rest(body);
    // A reply too large for one frame goes to the device tool in parts; a program's replies
    // carry no more than its requests brought.
    if (kind == wire::FrameKind::Reply && role == protocol::PeerRole::Tool) {
        // A body of exactly the maximum size goes out as one Reply. One of twice the maximum plus
        // 10 bytes becomes two ReplyPart frames and a closing Reply of 10.
        while (rest.size() > wire::maximum_frame_size) {
            append_frame(wire::FrameKind::ReplyPart, message, rest.first(wire::maximum_frame_size));
            rest = rest.subspan(wire::maximum_frame_size);
        }
    }
    append_frame(kind, message, rest);
    newest_output = body.size();
}

void Client::append_frame(wire::FrameKind kind, std::uint16_t message,
                          std::span<const std::byte> body) {
    wire::FrameHeader header{static_cast<std::uint32_t>(body.size()), kind, 0, message};
    const auto* header_bytes = reinterpret_cast<const std::byte*>(&header);
    output.insert(output.end(), header_bytes, header_bytes + sizeof header);
    output.insert(output.end(), body.begin(), body.end());
}

std::optional<Frame> Client::next_frame(bool& malformed) {
    malformed = false;
    // Returning nullopt with malformed still false means that more bytes are needed; the input is
    // left as it is.
    if (input.size() < sizeof(wire::FrameHeader)) {
        return std::nullopt;
    }
    Frame frame;
    std::memcpy(&frame.header, input.data(), sizeof frame.header);
    // Checked before waiting for the body, so an oversized frame is reported from its header
    // alone.
    if (frame.header.size > wire::maximum_frame_size) {
        malformed = true;
        return std::nullopt;
    }
    std::size_t total = sizeof frame.header + frame.header.size;
    if (input.size() < total) {
        return std::nullopt;
    }
    frame.body.assign(input.begin() + sizeof frame.header,
                      input.begin() + static_cast<std::ptrdiff_t>(total));
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(total));
    return frame;
}

} // namespace device::server
