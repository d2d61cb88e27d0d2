// Frames through a socket pair: however the bytes arrive (several frames in one write, one frame
// a byte at a time, a body larger than one read), each frame comes out whole, once, in order; a
// header that asks for too much, or a peer that goes mid-frame, ends the reading.
#include "common/frame_io.h"
#include "common/unique_fd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace device {
namespace {

wire::Bytes bytes_of_size(std::size_t size, std::uint8_t seed) {
    wire::Bytes bytes(size);
    for (std::size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<std::byte>(seed + index * 7);
    }
    return bytes;
}

// A header and a body as write_frame puts them on the wire; the header's size may be any.
wire::Bytes encoded(const wire::FrameHeader& header, const wire::Bytes& body) {
    wire::Bytes frame(sizeof header + body.size());
    std::memcpy(frame.data(), &header, sizeof header);
    std::copy(body.begin(), body.end(), frame.begin() + sizeof header);
    return frame;
}

wire::Bytes encoded_frame(std::uint16_t message, const wire::Bytes& body) {
    return encoded({static_cast<std::uint32_t>(body.size()), wire::FrameKind::Reply, 0, message},
                   body);
}

class FrameReading : public ::testing::Test {
  protected:
    void SetUp() override {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        reading_.reset(pair[0]);
        writing_.reset(pair[1]);
    }
    void send_all(const wire::Bytes& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t count = write(writing_.get(), bytes.data() + sent, bytes.size() - sent);
            ASSERT_GT(count, 0);
            sent += static_cast<std::size_t>(count);
        }
    }
    void expect_frame(std::uint16_t message, const wire::Bytes& body) {
        auto frame = reader_.next(reading_.get());
        ASSERT_TRUE(frame.has_value()) << "message " << message;
        EXPECT_EQ(frame->header.kind, wire::FrameKind::Reply);
        EXPECT_EQ(frame->header.message, message);
        EXPECT_EQ(frame->body, body) << "message " << message;
    }

    UniqueFd reading_;
    UniqueFd writing_;
    FrameReader reader_;
};

TEST_F(FrameReading, FramesInOneWriteComeOutOneByOne) {
    std::vector<wire::Bytes> bodies = {bytes_of_size(3, 1), {}, bytes_of_size(100, 2)};
    wire::Bytes all;
    for (std::size_t index = 0; index < bodies.size(); ++index) {
        auto frame = encoded_frame(static_cast<std::uint16_t>(index), bodies[index]);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    send_all(all);
    for (std::size_t index = 0; index < bodies.size(); ++index) {
        expect_frame(static_cast<std::uint16_t>(index), bodies[index]);
    }
}

TEST_F(FrameReading, FrameSentAByteAtATimeComesOutWhole) {
    wire::Bytes body = bytes_of_size(40, 3);
    wire::Bytes frame = encoded_frame(7, body);
    std::thread writer([this, frame] {
        for (std::byte byte : frame) {
            send_all({byte});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    expect_frame(7, body);
    writer.join();
}

TEST_F(FrameReading, BodiesLargerThanOneReadAndTheFramesAfterThem) {
    // Larger than a read takes at once, and than the socket holds: the writer blocks meanwhile.
    wire::Bytes large = bytes_of_size(std::size_t{3} << 20, 4);
    wire::Bytes small = bytes_of_size(5, 5);
    std::thread writer([this, large, small] {
        for (std::uint16_t round = 0; round < 2; ++round) {
            auto first = encoded_frame(round * 2, large);
            auto second = encoded_frame(round * 2 + 1, small);
            first.insert(first.end(), second.begin(), second.end());
            send_all(first);
        }
    });
    for (std::uint16_t round = 0; round < 2; ++round) {
        expect_frame(round * 2, large);
        expect_frame(round * 2 + 1, small);
    }
    writer.join();
}

TEST_F(FrameReading, TooLargeHeaderOrPeerGoneEndsTheReading) {
    send_all(encoded({wire::maximum_frame_size + 1, wire::FrameKind::Reply, 0, 1}, {}));
    EXPECT_FALSE(reader_.next(reading_.get()).has_value());

    FrameReader fresh;
    wire::Bytes cut = encoded_frame(2, bytes_of_size(50, 6));
    cut.resize(cut.size() - 10);
    send_all(cut);
    writing_.reset();
    EXPECT_FALSE(fresh.next(reading_.get()).has_value());
    EXPECT_FALSE(FrameReader().next(-1).has_value()); // no connection at all
}

} // namespace
} // namespace device
