#include "frame_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace device {

namespace {

// What one read asks for at least: room for any usual frame and those that come right after it.
constexpr std::size_t read_size = std::size_t{1} << 16;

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

std::optional<Frame> FrameReader::next(int fd) {
    timed_out_ = false;
    for (;;) {
        bool malformed = false;
        if (auto frame = take(malformed)) {
            return frame;
        }
        if (malformed || !fill(fd)) {
            return std::nullopt;
        }
    }
}

std::optional<Frame> FrameReader::take(bool& malformed) {
    std::size_t unread = end_ - begin_;
    Frame frame;
    if (unread < sizeof frame.header) {
        return std::nullopt;
    }
    std::memcpy(&frame.header, buffer_.data() + begin_, sizeof frame.header);
    if (frame.header.size > wire::maximum_frame_size) {
        malformed = true;
        return std::nullopt;
    }
    if (unread < sizeof frame.header + frame.header.size) {
        return std::nullopt;
    }
    const std::byte* body = buffer_.data() + begin_ + sizeof frame.header;
    frame.body.assign(body, body + frame.header.size);
    begin_ += sizeof frame.header + frame.header.size;
    if (begin_ == end_) {
        begin_ = end_ = 0;
    }
    return frame;
}

bool FrameReader::fill(int fd) {
    if (fd < 0) {
        return false;
    }
    // Room for the rest of the frame that has begun, and at least read_size. The unread bytes
    // move to the front first.
    std::size_t unread = end_ - begin_;
    std::size_t wanted = read_size;
    if (unread >= sizeof(wire::FrameHeader)) {
        wire::FrameHeader header;
        std::memcpy(&header, buffer_.data() + begin_, sizeof header);
        wanted = std::max(wanted, sizeof header + header.size);
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    if (buffer_.size() < wanted) {
        buffer_.resize(wanted);
    } else if (unread == 0 && buffer_.size() > wanted) {
        buffer_.resize(wanted); // a large frame's room is given back once it has been taken
        buffer_.shrink_to_fit();
    }
    // The look takes what has come in the same call that finds it, a read that does not wait;
    // the wait after it is in poll, not in a read: a read blocked on a socket is woken each time
    // the peer takes what this side wrote, which a small frame's round trip would pay for in a
    // second switch of processes; poll is woken only when there is something to read.
    ssize_t got = -1;
    auto read_at_once = [&] {
        got = ::recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
        return got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    };
    if (!spin_.look(read_at_once)) {
        pollfd readable{fd, POLLIN, 0};
        for (;;) {
            int ready = poll(&readable, 1, wait_limit_ms_);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                timed_out_ = true;
            }
            if (ready <= 0) {
                return false;
            }
            break;
        }
        spin_.ended();
        do {
            got = ::read(fd, buffer_.data() + end_, buffer_.size() - end_);
        } while (got < 0 && errno == EINTR);
    }
    if (got <= 0) {
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

std::optional<Frame> FrameReader::next_reply(int fd) {
    auto reply = next(fd);
    wire::Bytes pieces;
    while (reply && reply->header.kind == wire::FrameKind::ReplyPart) {
        if (pieces.size() + reply->body.size() > wire::maximum_reply_size) {
            return std::nullopt;
        }
        pieces.insert(pieces.end(), reply->body.begin(), reply->body.end());
        std::uint16_t message = reply->header.message;
        reply = next(fd);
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
