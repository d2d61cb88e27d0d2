// devsim view: only addresses with the token of this start are answered, it listens on the
// loopback address only, wrong input is refused without reaching the device, and it ends with
// the device.
#include "live_view.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tapdock::testing {
namespace {

// A TCP connection of the test's own to the view, for what no well-made client sends.
class RawClient {
  public:
    explicit RawClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(socket_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    bool send_text(const std::string& text) {
        return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // What the view sends within `seconds`, until it closes the connection, the time is up or
    // `until` has come; `closed` says whether it closed.
    std::string receive(double seconds, bool& closed, std::string_view until = {}) {
        std::string got;
        closed = false;
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return got;
            }
            char buffer[4096];
            ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
            if (count <= 0) {
                closed = true;
                return got;
            }
            got.append(buffer, static_cast<std::size_t>(count));
            if (!until.empty() && got.find(until) != std::string::npos) {
                return got;
            }
        }
    }

  private:
    int socket_;
    bool connected_ = false;
};

TEST_F(LiveViewTest, RefusesEveryAddressWithoutItsToken) {
    std::string other = token_;
    other[5] = other[5] == 'a' ? 'b' : 'a';
    struct Case {
        const char* what;
        std::string method, path;
        int status;
    };
    const Case cases[] = {
        {"the page with its token", "GET", "/" + token_ + "/", 200},
        {"the screen with its token", "GET", "/" + token_ + "/screen.png", 200},
        {"the root", "GET", "/", 403},
        {"the page without a token", "GET", "/screen.png", 403},
        {"a token that differs in one digit", "GET", "/" + other + "/", 403},
        {"the token without its slash", "GET", "/" + token_, 403},
        {"the token longer by a digit", "GET", "/" + token_ + "0/", 403},
        {"the token as a query", "GET", "/?token=" + token_, 403},
        {"the stylus without a token", "POST", "/stylus", 403},
        {"the stylus under another token", "POST", "/" + other + "/stylus", 403},
        {"a key without a token", "POST", "/key", 403},
    };
    std::uint64_t before = last_sequence();
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.what);
        std::string body = R"({"action": "down", "x": 10, "y": 10, "key": "back"})";
        EXPECT_EQ(status_of(expected.method, expected.path, body), expected.status);
    }
    for (const auto& entry : log()) {
        EXPECT_FALSE(entry["seq"].get<std::uint64_t>() > before && entry["event"] == "stylus")
            << "a refused request reached the device: " << entry.dump();
    }
}

TEST_F(LiveViewTest, RefusesMalformedInputWithoutActing) {
    std::string prefix = "/" + token_ + "/";
    struct Case {
        const char* path;
        const char* body;
    };
    const Case cases[] = {
        {"stylus", "not json"},
        {"stylus", R"({"action": "hover", "x": 1, "y": 1})"},
        {"stylus", R"({"action": "down", "x": "1", "y": 1})"},
        {"key", R"({"key": "power"})"},
        {"key", "[]"},
        {"type", R"({"text": 5})"},
    };
    std::uint64_t before = last_sequence();
    for (const auto& expected : cases) {
        SCOPED_TRACE(std::string(expected.path) + " " + expected.body);
        EXPECT_EQ(status_of("POST", prefix + expected.path, expected.body), 400);
    }
    EXPECT_EQ(last_sequence(), before);
}

// A number the view reads is the whole text or JSON value, within its range; anything else is
// refused with the range it takes, and the device is not asked.
TEST_F(LiveViewTest, TakesOnlyWholeNumbersInRange) {
    std::string prefix = "/" + token_ + "/";
    struct Case {
        std::string path, body;
        int status;
    };
    const Case cases[] = {
        {"screen.png?zoom=4294967298", "", 400},
        {"screen.png?zoom=3.9", "", 400},
        {"screen.png?zoom=2x", "", 400},
        {"screen.png?zoom=+2", "", 400},
        {"screen.png?zoom=", "", 400},
        {"stylus", R"({"action": "down", "x": 4294967306, "y": 10})", 400},
        {"stylus", R"({"action": "down", "x": 10, "y": -4294967286})", 400},
        {"stylus", R"({"action": "down", "x": 18446744073709551615, "y": 10})", 400},
        {"stylus", R"({"action": "down", "x": 10.5, "y": 10})", 400},
        {"stylus", R"({"action": "down", "x": 1048577, "y": 10})", 400},
    };
    std::uint64_t before = last_sequence();
    httplib::Client client("127.0.0.1", port_);
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.path + " " + expected.body);
        std::string path = prefix + expected.path;
        auto answer = expected.body.empty()
                          ? client.Get(path.c_str())
                          : client.Post(path.c_str(), expected.body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, expected.status);
        if (expected.status == 400) {
            EXPECT_NE(answer->body.find("whole number"), std::string::npos) << answer->body;
        }
    }
    EXPECT_EQ(last_sequence(), before);
}

// Every listening socket on the view's port is bound to 127.0.0.1.
TEST_F(LiveViewTest, ListensOnTheLoopbackAddressOnly) {
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", port_);
    int listening = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream sockets(table);
        std::string line;
        std::getline(sockets, line); // the heading
        while (std::getline(sockets, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.ends_with(port)) {
                ++listening;
                EXPECT_EQ(local, std::string("0100007F") + port) << table;
            }
        }
    }
    EXPECT_EQ(listening, 1);
}

// The rotation button turns the screen from the way it stands to the other, each time.
TEST_F(LiveViewTest, RotationTurnsTheScreenEachWay) {
    std::string rotate = "/" + token_ + "/rotate";
    for (bool landscape : {true, false}) {
        EXPECT_EQ(status_of("POST", rotate, "{}"), 204);
        EXPECT_EQ(query("status")["display"]["landscape"], landscape);
    }
}

TEST_F(LiveViewTest, EndsWhenTheDeviceStops) {
    devsim_ok({"stop"});
    EXPECT_EQ(view_->wait_exit(10), 0);
}

// Clients that send their request a byte at a time, or open event streams and never close them,
// take no other client's place: the page is answered all the while, the slow requests are cut
// off once their time is up, and past the view's few streams the oldest is closed.
TEST_F(LiveViewTest, SlowClientsAndManyStreamsLeaveTheViewAnswering) {
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int index = 0; index < 20; ++index) {
        slow.push_back(std::make_unique<RawClient>(port_));
        ASSERT_TRUE(slow.back()->connected());
    }
    std::atomic<bool> stop = false;
    std::thread dribble([&] {
        std::string request = "GET /" + token_ + "/ HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (std::size_t sent = 0; sent < request.size() && !stop; ++sent) {
            for (auto& client : slow) {
                client->send_text(request.substr(sent, 1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the attack's pace
        }
    });
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(status_of("GET", "/" + token_ + "/"), 200) << round;
    }
    bool closed = false;
    slow.front()->receive(15, closed);
    EXPECT_TRUE(closed) << "a request sent a byte at a time was never cut off";
    stop = true;
    dribble.join();

    std::string stream_request =
        "GET /" + token_ + "/screen-events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
        "\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> streams;
    for (int index = 0; index < 20; ++index) {
        streams.push_back(std::make_unique<RawClient>(port_));
        ASSERT_TRUE(streams.back()->send_text(stream_request));
        EXPECT_NE(streams.back()->receive(5, closed, "event: screen").find("event: screen"),
                  std::string::npos)
            << index;
    }
    EXPECT_EQ(status_of("GET", "/" + token_ + "/"), 200);
    streams.front()->receive(10, closed);
    EXPECT_TRUE(closed) << "the oldest stream stayed open past the view's limit";
    streams.back()->receive(0.2, closed);
    EXPECT_FALSE(closed) << "the newest stream was closed";
}

// A body larger than any the page sends is refused before it is read; a zoom past the picture's
// bounds is refused; a request that names another host, or a change from another page, is
// refused without reaching the device.
TEST_F(LiveViewTest, RefusesLargeBodiesLargeZoomsAndOtherHostsAndPages) {
    RawClient large(port_);
    ASSERT_TRUE(large.send_text(
        "POST /" + token_ + "/type HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(400u << 20) +
        "\r\n\r\n{\"text\":\""));
    bool closed = false;
    EXPECT_TRUE(large.receive(10, closed, "\r\n").starts_with("HTTP/1.1 413")) << "a 400 MiB body";

    EXPECT_EQ(status_of("GET", "/" + token_ + "/screen.png?zoom=2"), 200);
    for (const char* zoom : {"0", "9", "-1", "1073741824", "2147483647"}) {
        EXPECT_EQ(status_of("GET", "/" + token_ + "/screen.png?zoom=" + zoom), 400) << zoom;
    }

    std::string own = "127.0.0.1:" + std::to_string(port_);
    struct Case {
        const char* what;
        const char* method;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"the page, by another name",
         "GET",
         {{"Host", "attacker.example:" + std::to_string(port_)}},
         403},
        {"the page, by localhost", "GET", {{"Host", "localhost:" + std::to_string(port_)}}, 403},
        {"the stylus, from another page", "POST", {{"Origin", "http://attacker.example"}}, 403},
        {"the stylus, from a page on another port",
         "POST",
         {{"Origin", "http://127.0.0.1:1"}},
         403},
        {"the stylus, from no page", "POST", {}, 204},
        {"the stylus, from the view's page", "POST", {{"Origin", "http://" + own}}, 204},
    };
    for (const auto& entry : cases) {
        httplib::Client client("127.0.0.1", port_);
        std::uint64_t before = last_sequence();
        std::string path = "/" + token_ + (std::string(entry.method) == "GET" ? "/" : "/stylus");
        auto answer = std::string(entry.method) == "GET"
                          ? client.Get(path.c_str(), entry.headers)
                          : client.Post(path.c_str(), entry.headers,
                                        R"({"action":"move","x":10,"y":10})", "application/json");
        ASSERT_TRUE(answer) << entry.what;
        EXPECT_EQ(answer->status, entry.status) << entry.what;
        bool reached = false;
        for (const auto& logged : log()) {
            reached = reached ||
                      (logged["seq"].get<std::uint64_t>() > before && logged["event"] == "input");
        }
        EXPECT_EQ(reached, entry.status == 204) << entry.what;
    }
}

} // namespace
} // namespace tapdock::testing
