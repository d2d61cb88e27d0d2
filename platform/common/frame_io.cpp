#include "frame_io.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace device {

namespace {

bool read_exactly(int fd, void* target, std::size_t size) {
    auto* cursor = static_cast<std::byte*>(target);
    while (size > 0) {
        ssize_t got = ::read(fd, cursor, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        cursor += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool write_frame(int fd, wire::FrameKind kind, std::uint16_t message,
                 std::span<const std::byte> body) {
    wire::FrameHeader header{static_cast<std::uint32_t>(body.size()), kind, 0, message};
    iovec parts[2] = {{&header, sizeof header}, {const_cast<std::byte*>(body.data()), body.size()}};
    std::size_t total = sizeof header + body.size();
    std::size_t sent = 0;
    while (sent < total) {
        msghdr message_header{};
        iovec rest[2];
        int count = 0;
        std::size_t skip = sent;
        for (auto& part : parts) {
            if (skip >= part.iov_len) {
                skip -= part.iov_len;
                continue;
            }
            rest[count++] = {static_cast<std::byte*>(part.iov_base) + skip, part.iov_len - skip};
            skip = 0;
        }
        message_header.msg_iov = rest;
        message_header.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t written = ::sendmsg(fd, &message_header, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<Frame> read_frame(int fd) {
    Frame frame;
    if (!read_exactly(fd, &frame.header, sizeof frame.header)) {
        return std::nullopt;
    }
    if (frame.header.size > wire::maximum_frame_size) {
        return std::nullopt;
    }
    frame.body.resize(frame.header.size);
    if (!read_exactly(fd, frame.body.data(), frame.body.size())) {
        return std::nullopt;
    }
    return frame;
}

std::optional<Frame> read_reply(int fd) {
    auto reply = read_frame(fd);
    wire::Bytes pieces;
    while (reply && reply->header.kind == wire::FrameKind::ReplyPart) {
        if (pieces.size() + reply->body.size() > wire::maximum_reply_size) {
            return std::nullopt;
        }
        pieces.insert(pieces.end(), reply->body.begin(), reply->body.end());
        std::uint16_t message = reply->header.message;
        reply = read_frame(fd);
        if (reply && reply->header.message != message) {
            return std::nullopt;
        }
    }
    if (!reply || reply->header.kind != wire::FrameKind::Reply) {
        return std::nullopt;
    }
    if (!pieces.empty()) {
        if (pieces.size() + reply->body.size() > wire::maximum_reply_size) {
            return std::nullopt;
        }
        pieces.insert(pieces.end(), reply->body.begin(), reply->body.end());
        reply->body = std::move(pieces);
        reply->header.size = static_cast<std::uint32_t>(reply->body.size());
    }
    return reply;
}

} // namespace device
