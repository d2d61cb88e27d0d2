#include "view_server.h"

#include "guarded_http_server.h"
#include "request_numbers.h"
#include "view_page.h"

#include "../device/command_words.h"
#include "../commands/input.h"
#include "../device/requests.h"
#include "../commands/controls.h"
#include "../device/event_log_reader.h"
#include "../screen/screen_renderer.h"

#include "../../../platform/common/text.h"
#include "../../../platform/include/device_constants.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/random.h>

namespace devsim::view {

namespace {

namespace protocol = device::protocol;
using Json = nlohmann::json;

// A wait on the device gives up after this long with nothing new, and the page is sent a
// comment: how a stream notices that its page has gone while the device is idle.
constexpr std::uint32_t idle_wait_ms = 25000;
// The largest request body the view reads, and the largest zoom of the screen's picture.
constexpr std::size_t maximum_body_size = 4096;
constexpr int maximum_zoom = 8;

std::optional<std::string> random_token() {
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    std::string token;
    for (unsigned char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        token += digits;
    }
    return token;
}

// Whether the path begins with /TOKEN/, compared in full whatever the first difference, so that
// the answer's time tells nothing about the token.
bool carries_token(const std::string& path, const std::string& token) {
    if (path.size() < token.size() + 2 || path[0] != '/' || path[token.size() + 1] != '/') {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t index = 0; index < token.size(); ++index) {
        difference |= static_cast<unsigned char>(path[index + 1] ^ token[index]);
    }
    return difference == 0;
}

// The labels of the soft keys a person sees: those of the front soft-key bar, left to right, or
// null for a key with none.
Json soft_key_labels(const protocol::ScreenRequest::Reply& screen) {
    Json labels = {{"left", nullptr}, {"right", nullptr}};
    for (auto window = screen.windows.rbegin(); window != screen.windows.rend(); ++window) {
        if (!window->visible || !window->menu_bar) {
            continue;
        }
        std::vector<const protocol::WindowSnapshot*> keys;
        for (const auto& child : window->children) {
            if (child.visible && child.kind == protocol::WindowKind::SoftKey) {
                keys.push_back(&child);
            }
        }
        std::sort(keys.begin(), keys.end(),
                  [](const auto* a, const auto* b) { return a->rect.left < b->rect.left; });
        const char* sides[] = {"left", "right"};
        for (std::size_t key = 0; key < keys.size() && key < 2; ++key) {
            labels[sides[key]] = device::to_utf8(keys[key]->text);
        }
        break;
    }
    return labels;
}

Json screen_event(const protocol::ScreenRequest::Reply& screen) {
    Json windows = Json::array();
    for (auto window = screen.windows.rbegin(); window != screen.windows.rend(); ++window) {
        if (window->visible) {
            windows.push_back({{"class", device::to_utf8(window->class_name)},
                               {"text", device::to_utf8(window->text)}});
        }
    }
    Json gesture = nullptr;
    if (const auto& hold = screen.gesture) {
        gesture = {{"x", hold->x},
                   {"y", hold->y},
                   {"down_time_ms", hold->down_time_ms},
                   {"delay_ms", hold->delay_ms}};
    }
    return {{"fingerprint", std::to_string(screen.fingerprint)},
            {"time_ms", screen.time_ms},
            {"width", screen.display.width},
            {"height", screen.display.height},
            {"dpi", screen.display.dpi},
            {"windows", std::move(windows)},
            {"soft_keys", soft_key_labels(screen)},
            {"gesture", std::move(gesture)}};
}

bool send_event(httplib::DataSink& sink, const std::string& name, const std::string& data) {
    std::string event = "event: " + name + "\ndata: " + data + "\n\n";
    return sink.write(event.data(), event.size());
}

bool send_idle(httplib::DataSink& sink) {
    constexpr std::string_view comment = ": idle\n\n";
    return sink.write(comment.data(), comment.size());
}

// What the page is told of an action: nothing when it was done, else the device's reason.
void answer_outcome(httplib::Response& response, int exit_code, const std::string& reason = "") {
    response.status = exit_code == 0 ? 204 : exit_code == 2 ? 400 : 409;
    if (exit_code != 0) {
        response.set_content(reason.empty() ? "the device refused" : reason, "text/plain");
    }
}

// The end of a stream when the device has stopped: the page is told so, once, and stops asking.
bool send_closed(httplib::DataSink& sink) {
    send_event(sink, "closed", "the device has stopped");
    sink.done();
    return true;
}

// The zoom a picture of the screen is asked for, 1 when none is; nothing for a wrong one.
std::optional<int> requested_zoom(const httplib::Request& request) {
    if (!request.has_param("zoom")) {
        return 1;
    }
    return number_from_text(request.get_param_value("zoom"), 1, maximum_zoom);
}

// One coordinate of a stylus action, when it is there and within the tool's range.
std::optional<int> coordinate(const Json& body, const char* name) {
    auto value = body.find(name);
    if (value == body.end()) {
        return std::nullopt;
    }
    return number_from_json(*value, -coordinate_limit, coordinate_limit);
}

std::optional<Json> json_body(const httplib::Request& request) {
    auto body = Json::parse(request.body, nullptr, false);
    return body.is_object() ? std::optional<Json>(std::move(body)) : std::nullopt;
}

} // namespace

struct ViewServer::State {
    std::filesystem::path root;
    std::string token;
    int port = 0;
    GuardedHttpServer http;

    std::string path(std::string_view rest) const { return "/" + token + "/" + std::string(rest); }
    void add_routes();
    void stream_screen(httplib::Response& response);
    void stream_log(httplib::Response& response);
    // Whether the request names this view as its host and, when it changes the device, comes
    // from this view's page or from no page at all.
    bool from_this_view(const httplib::Request& request) const;
};

// A stream's connection to the device, opened before the stream begins so that the view can end
// its wait when it closes the stream to make room.
std::shared_ptr<DeviceConnection> stream_connection(const std::filesystem::path& root,
                                                    GuardedHttpServer& http,
                                                    httplib::Response& response) {
    auto opened = DeviceConnection::open(root);
    if (!opened) {
        response.set_chunked_content_provider(
            "text/event-stream",
            [](std::size_t, httplib::DataSink& sink) { return send_closed(sink); });
        return nullptr;
    }
    auto connection = std::make_shared<DeviceConnection>(std::move(*opened));
    http.begin_stream([connection] { connection->interrupt(); });
    response.set_header("Cache-Control", "no-store");
    return connection;
}

void ViewServer::State::stream_screen(httplib::Response& response) {
    auto connection = stream_connection(root, http, response);
    if (!connection) {
        return;
    }
    auto shown = std::make_shared<std::uint64_t>(0);
    response.set_chunked_content_provider(
        "text/event-stream", [connection, shown](std::size_t, httplib::DataSink& sink) {
            // Answered at once the first time, then only when the screen differs from the one
            // the page shows.
            auto screen = connection->transact(protocol::ScreenRequest{*shown, idle_wait_ms});
            if (!screen) {
                return send_closed(sink);
            }
            if (screen->fingerprint == *shown) {
                return send_idle(sink);
            }
            *shown = screen->fingerprint;
            return send_event(sink, "screen", screen_event(*screen).dump());
        });
}

void ViewServer::State::stream_log(httplib::Response& response) {
    auto log = EventLogReader::open(device::DeviceLayout{root}.event_log(), 0);
    if (!log) {
        response.set_chunked_content_provider(
            "text/event-stream",
            [](std::size_t, httplib::DataSink& sink) { return send_closed(sink); });
        return;
    }
    auto connection = stream_connection(root, http, response);
    if (!connection) {
        return;
    }
    auto reader = std::make_shared<EventLogReader>(std::move(*log));
    response.set_chunked_content_provider(
        "text/event-stream", [connection, reader](std::size_t, httplib::DataSink& sink) {
            for (const auto& line : reader->next_lines()) {
                if (!send_event(sink, "log", readable_log_line(line))) {
                    return false;
                }
            }
            // The server writes an entry to the file before it answers a wait for it.
            auto reply = connection->transact(
                protocol::WaitForLogRequest{"*", "", reader->last_sequence(), idle_wait_ms});
            if (!reply) {
                return send_closed(sink);
            }
            return reply->entry || send_idle(sink);
        });
}

void ViewServer::State::add_routes() {
    http.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
        if (!from_this_view(request)) {
            response.status = 403;
            response.set_content("this view answers only its own page, at 127.0.0.1\n",
                                 "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (carries_token(request.path, token)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        response.status = 403;
        response.set_content("this address needs the token devsim view printed\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.Get(path(""), [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; script-src 'unsafe-inline'; "
                            "style-src 'unsafe-inline'");
        response.set_content(std::string(view_page()), "text/html; charset=utf-8");
    });
    http.Get(path("screen.png"),
             [this](const httplib::Request& request, httplib::Response& response) {
                 auto zoom = requested_zoom(request);
                 if (!zoom) {
                     response.status = 400;
                     response.set_content("zoom is a whole number from 1 to " +
                                              std::to_string(maximum_zoom) + "\n",
                                          "text/plain");
                     return;
                 }
                 auto screen = ask_device(root, protocol::ScreenRequest{});
                 if (!screen) {
                     response.status = 503;
                     response.set_content("the device is not running\n", "text/plain");
                     return;
                 }
                 auto png = screen::render_png(*screen, *zoom);
                 if (!png) {
                     response.status = 503;
                     response.set_content(png.failure().message + "\n", "text/plain");
                     return;
                 }
                 response.set_header("Cache-Control", "no-store");
                 response.set_content(std::move(*png), "image/png");
             });
    http.Get(path("screen-events"), [this](const httplib::Request&, httplib::Response& response) {
        stream_screen(response);
    });
    http.Get(path("log-events"), [this](const httplib::Request&, httplib::Response& response) {
        stream_log(response);
    });
    // {"action": "down" | "move" | "up", "x": X, "y": Y} in screen pixels.
    http.Post(path("stylus"), [this](const httplib::Request& request, httplib::Response& response) {
        auto body = json_body(request);
        static const std::map<std::string, protocol::StylusAction> actions{
            {"down", protocol::StylusAction::Down},
            {"move", protocol::StylusAction::Move},
            {"up", protocol::StylusAction::Up}};
        if (!body || !(*body)["action"].is_string() || !actions.contains((*body)["action"])) {
            return answer_outcome(response, 2);
        }
        auto x = coordinate(*body, "x");
        auto y = coordinate(*body, "y");
        if (!x || !y) {
            return answer_outcome(response, 2,
                                  "x and y are whole numbers from " +
                                      std::to_string(-coordinate_limit) + " to " +
                                      std::to_string(coordinate_limit));
        }
        CollectedReports reports;
        auto connection = connect_or_report(root);
        int outcome =
            !connection ? 1 : stylus_action(*connection, actions.at((*body)["action"]), *x, *y);
        answer_outcome(response, outcome, reports.text());
    });
    // {"key": one of devsim key's words}
    http.Post(path("key"), [this](const httplib::Request& request, httplib::Response& response) {
        auto body = json_body(request);
        if (!body || !(*body)["key"].is_string() || !key_words.contains((*body)["key"])) {
            return answer_outcome(response, 2);
        }
        CollectedReports reports;
        int outcome = press_key(root, key_words.at((*body)["key"]));
        answer_outcome(response, outcome, reports.text());
    });
    // {"text": what was typed}
    http.Post(path("type"), [this](const httplib::Request& request, httplib::Response& response) {
        auto body = json_body(request);
        if (!body || !(*body)["text"].is_string()) {
            return answer_outcome(response, 2);
        }
        CollectedReports reports;
        int outcome = type_text(root, (*body)["text"].get<std::string>());
        answer_outcome(response, outcome, reports.text());
    });
    // Turns the screen from the way it stands now to the other.
    http.Post(path("rotate"), [this](const httplib::Request&, httplib::Response& response) {
        CollectedReports reports;
        auto screen = ask_device(root, protocol::ScreenRequest{});
        int outcome = !screen ? 1 : rotate_screen(root, !screen->display.landscape);
        answer_outcome(response, outcome, reports.text());
    });
}

bool ViewServer::State::from_this_view(const httplib::Request& request) const {
    std::string own = "127.0.0.1:" + std::to_string(port);
    if (request.get_header_value("Host") != own) {
        return false; // a page of another name, resolved here, would otherwise be served
    }
    bool changes_device = request.method != "GET" && request.method != "HEAD";
    return !changes_device || !request.has_header("Origin") ||
           request.get_header_value("Origin") == "http://" + own;
}

device::Result<std::unique_ptr<ViewServer>> ViewServer::open(const std::filesystem::path& root,
                                                             int port) {
    if (port < 0 || port > 65535) {
        return device::Failure{ERROR_INVALID_PARAMETER, "--port must be between 0 and 65535"};
    }
    auto token = random_token();
    if (!token) {
        return device::Failure{ERROR_ACCESS_DENIED, "no random numbers for the view's token"};
    }
    auto state = std::make_unique<State>();
    state->root = root;
    state->token = *token;
    state->add_routes();
    // One request a connection, and one that sends none is closed after a second of the
    // library's waiting, or at the latest when its time for a request is up: browsers open
    // connections ahead of need, and an idle view must not go on looking at them.
    state->http.set_keep_alive_max_count(1);
    state->http.set_keep_alive_timeout(1);
    // The page's requests carry a few words of JSON; a larger body is refused before it is read.
    state->http.set_payload_max_length(maximum_body_size);
    // Loopback only: the view is for the person at this machine.
    state->port = port == 0 ? state->http.bind_to_any_port("127.0.0.1")
                            : (state->http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (state->port <= 0) {
        return device::Failure{ERROR_ACCESS_DENIED,
                               "cannot listen on 127.0.0.1 port " + std::to_string(port)};
    }
    return std::make_unique<ViewServer>(std::move(state));
}

ViewServer::ViewServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
ViewServer::~ViewServer() = default;

std::string ViewServer::address() const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + state_->path("");
}

void ViewServer::serve() {
    state_->http.listen_after_bind();
}
void ViewServer::stop() {
    state_->http.stop();
}

} // namespace devsim::view
