// devsim view: only addresses with the token of this start are answered, it listens on the
// loopback address only, wrong input is refused without reaching the device, and it ends with
// the device.
#include "live_view.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace tapdock::testing {
namespace {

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

} // namespace
} // namespace tapdock::testing
