/*
 * Runs chromedriver on a local port and drives one browser session through it by HTTP and JSON.
 * The constructor finds both programs, starts the driver, waits until it answers and asks for a
 * session; later requests all put session_ in their path, so they need a constructor that
 * succeeded. Every request goes through command, which turns a failure into an empty optional and
 * keeps the driver's error reply in error_.
 */
#include "web_driver.h"

#include <httplib.h>

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tapdock::testing {

namespace {

// The first program of that name on PATH.
std::optional<std::string> on_path(const std::string& name) {
    // Without PATH only /usr/bin is searched. An empty element, as in "/bin::/usr/bin", gives a
    // relative candidate, which means the current folder.
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        // The last folder has no colon after it: find gives npos, which min cuts to the text's
        // length, and the next start then ends the loop.
        std::size_t end = std::min(folders.find(':', start), folders.size());
        auto candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The address still holds port 0, which lets the kernel pick a free port; getsockname tells
    // which one it took. If either call fails the result is 0.
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

} // namespace

WebDriver::WebDriver() {
    auto driver = on_path("chromedriver");
    auto browser = on_path("chromium");
    if (!driver || !browser) {
        error_ = "chromium and chromedriver are not installed (tools/install-dependencies)";
        return;
    }
    port_ = free_port();
    driver_.emplace(std::vector<std::string>{*driver, "--port=" + std::to_string(port_)});
    // ChromeDriver prints a line once it listens.
    for (int line = 0; line < 5 && driver_->next_line(10); ++line) {
        // At most five lines are read. When no probe gets a 200 the code goes on, and the session
        // request below reports the failure.
        httplib::Client probe("127.0.0.1", port_);
        if (auto status = probe.Get("/status"); status && status->status == 200) {
            break;
        }
    }
    profile_.emplace("tapdock-browser");
    // A braced list of plain strings becomes a JSON array, while a list whose elements are all key
    // and value pairs becomes an object, as in the capabilities below.
    Json arguments = {"--headless=new",
                      "--disable-gpu",
                      "--disable-dev-shm-usage",
                      "--disable-background-networking",
                      "--disable-component-update",
                      "--disable-sync",
                      "--disable-quic",
                      "--no-first-run",
                      "--window-size=1280,1024",
                      "--user-data-dir=" + profile_->path().string()};
    // Chromium will not start as root inside its sandbox.
    if (geteuid() == 0) {
        arguments.push_back("--no-sandbox");
    }
    Json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"},
            {"goog:chromeOptions", {{"binary", *browser}, {"args", arguments}}}}}}}};
    auto answer = command("POST", "/session", capabilities);
    if (answer && (*answer)["value"].contains("sessionId")) {
        session_ = (*answer)["value"]["sessionId"];
    } else {
        error_ = "no browser session: " + (answer ? answer->dump() : std::string("no answer"));
    }
}

WebDriver::~WebDriver() {
    // This body runs before the members are destroyed, so the driver is still there to close the
    // browser. Without a session there is nothing to end.
    if (!session_.empty()) {
        command("DELETE", "/session/" + session_, nullptr);
    }
}

// Gives the whole reply, whose result is under "value". It is empty when no reply came, when the
// reply is not JSON, or when its status is not 200. The body is sent with POST only.
std::optional<Json> WebDriver::command(const std::string& method, const std::string& path,
                                       const Json& body) {
    httplib::Client client("127.0.0.1", port_);
    // In seconds. A script given longer than this in run_async would be cut off here first.
    client.set_read_timeout(60);
    auto answer = method == "POST"  ? client.Post(path.c_str(), body.dump(), "application/json")
                  : method == "GET" ? client.Get(path.c_str())
                                    : client.Delete(path.c_str());
    if (!answer) {
        return std::nullopt;
    }
    // The false makes bad JSON come back as a discarded value instead of an exception.
    auto parsed = Json::parse(answer->body, nullptr, false);
    if (parsed.is_discarded() || answer->status != 200) {
        error_ = answer->body;
        return std::nullopt;
    }
    return parsed;
}

bool WebDriver::open(const std::string& address) {
    return command("POST", "/session/" + session_ + "/url", {{"url", address}}).has_value();
}

std::optional<Json> WebDriver::run_async(const std::string& script, double seconds) {
    // The protocol takes milliseconds, so 1.5 seconds is sent as 1500. The limit belongs to the
    // session and is set anew for each script.
    command("POST", "/session/" + session_ + "/timeouts",
            {{"script", static_cast<int>(seconds * 1000)}});
    auto answer = command("POST", "/session/" + session_ + "/execute/async",
                          {{"script", script}, {"args", Json::array()}});
    if (!answer) {
        return std::nullopt;
    }
    // A script that calls back with null gives an optional holding JSON null, which differs from
    // the empty optional of a failure.
    return (*answer)["value"];
}

bool WebDriver::press(double x, double y, int milliseconds) {
    // The steps run in order within one pointer source, so the pause falls between button down and
    // button up and makes the hold. Fractions of a pixel are cut off: 10.9 becomes 10.
    Json steps = Json::array({{{"type", "pointerMove"},
                               {"origin", "viewport"},
                               {"x", static_cast<int>(x)},
                               {"y", static_cast<int>(y)},
                               {"duration", 0}},
                              {{"type", "pointerDown"}, {"button", 0}},
                              {{"type", "pause"}, {"duration", milliseconds}},
                              {{"type", "pointerUp"}, {"button", 0}}});
    Json actions = {{"actions", Json::array({{{"type", "pointer"},
                                              {"id", "mouse"},
                                              {"parameters", {{"pointerType", "mouse"}}},
                                              {"actions", steps}}})}};
    bool done = command("POST", "/session/" + session_ + "/actions", actions).has_value();
    if (!done) {
        error_ = "the browser refused the mouse: " + error_;
    }
    // Sent after a failure too: it releases whatever the session still holds pressed, so that the
    // next press starts with the button up.
    command("DELETE", "/session/" + session_ + "/actions", nullptr);
    return done;
}

// Only the size is sent, without x and y, so the request asks for no move.
bool WebDriver::resize(int width, int height) {
    bool done = command("POST", "/session/" + session_ + "/window/rect",
                        {{"width", width}, {"height", height}})
                    .has_value();
    if (!done) {
        error_ = "the browser's window cannot be resized: " + error_;
    }
    return done;
}

} // namespace tapdock::testing
