/*
 * Starts `devsim view` on the test's device and takes the port and token from the address it
 * prints, which address and status_of then use to reach it.
 */
#include "live_view.h"

#include <httplib.h>

#include <regex>

namespace tapdock::testing {

void LiveViewTest::SetUp() {
    DeviceTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked before
    // the device is used.
    if (HasFatalFailure()) {
        return;
    }
    view_.emplace(
        std::vector<std::string>{devsim_path().string(), "--root", root_.string(), "view"});
    auto line = view_->next_line();
    ASSERT_TRUE(line) << "devsim view printed no address";
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(*line, found, std::regex(R"(http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/)")))
        << *line;
    port_ = std::stoi(found[1]);
    token_ = found[2];
}

void LiveViewTest::TearDown() {
    // The view goes first, while the device it serves is still there.
    view_.reset();
    DeviceTest::TearDown();
}

std::string LiveViewTest::address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + token_ + "/";
}

int LiveViewTest::status_of(const std::string& method, const std::string& path,
                            const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    auto answer = method == "GET" ? client.Get(path.c_str())
                                  : client.Post(path.c_str(), body, "application/json");
    return answer ? answer->status : -1;
}

} // namespace tapdock::testing
