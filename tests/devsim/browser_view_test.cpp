// The live view in a real browser: the mouse held still on the Start button is a tap-and-hold
// that opens the messaging stand-in, a quick click on a soft key opens its popup, the page
// shows both and the log lines that tell of them, and an idle device with the page open uses
// no processor time.
#include "live_view.h"
#include "package_test.h"
#include "processor_time.h"
#include "web_driver.h"

#include <chrono>
#include <thread>

namespace tapdock::testing {
namespace {

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr const char* default_settings =
    "1\n0\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service \"SMS\" -to \"\" -body \"\"\n\n";

// A script that calls back once `condition` holds on the page, looked at whenever the page
// changes or a new picture of the screen has loaded.
std::string when(const std::string& condition, const std::string& result = "true") {
    return "const done = arguments[arguments.length - 1];"
           "const image = document.getElementById('screen');"
           "const shows = name => image.complete && image.naturalWidth > 0 &&"
           "  (image.alt.replace(/^[^:]*: /, '').split(', ').includes(name) ||"
           "   image.dataset.windows.split(' ').includes(name));"
           "const logged = event => document.getElementById('log').textContent.includes(event);"
           "const check = () => { if (" +
           condition + ") { done(" + result +
           "); return true; } return false; };"
           "if (!check()) {"
           "  const observer = new MutationObserver(() => { if (check()) observer.disconnect(); });"
           "  observer.observe(document.body, { subtree: true, childList: true, attributes: true,"
           "                                    characterData: true });"
           "  image.addEventListener('load', check);"
           "}";
}

// Where a device pixel is on the page, once the screen is shown.
struct Placement {
    double left = 0, top = 0, zoom = 1;
    double x(int device_x) const { return left + (device_x + 0.5) * zoom; }
    double y(int device_y) const { return top + (device_y + 0.5) * zoom; }
};

class BrowserView : public WithPackage<LiveViewTest> {
  protected:
    void prepare() override {
        write_device_file(settings_file, default_settings);
        browser_.emplace();
        ASSERT_TRUE(browser_->ok()) << browser_->error();
        ASSERT_TRUE(browser_->open(address()));
    }
    void TearDown() override {
        browser_.reset();
        LiveViewTest::TearDown();
    }

    // Waits until the page shows a top-level window with that text or class.
    void wait_shown(const std::string& text) {
        auto shown = browser_->run_async(when("shows('" + text + "')"));
        ASSERT_TRUE(shown && *shown == true) << "the page never showed " << text;
    }
    Placement placement() {
        auto place = browser_->run_async(when("image.complete && image.naturalWidth > 0",
                                              "{ left: image.getBoundingClientRect().left, top: "
                                              "image.getBoundingClientRect().top, zoom: "
                                              "Number(document.getElementById('zoom').value) }"));
        if (!place || !place->is_object()) {
            ADD_FAILURE() << "the page shows no screen";
            return {};
        }
        return {(*place)["left"].get<double>(), (*place)["top"].get<double>(),
                (*place)["zoom"].get<double>()};
    }

    std::optional<WebDriver> browser_;
};

TEST_F(BrowserView, HoldOnStartOpensMessagingAndAClickOnMenuOpensItsPopup) {
    std::uint64_t before = last_sequence();
    int launcher = run_launcher();
    wait_log("wndproc-set", "by_pid=" + std::to_string(launcher), before);
    Placement screen = placement();

    ASSERT_TRUE(browser_->press(screen.x(10), screen.y(10), 1000)) << browser_->error();
    wait_window("Messaging");
    wait_shown("Messaging");
    auto logged = browser_->run_async(when("logged('messaging-compose')"));
    EXPECT_TRUE(logged && *logged == true) << "the page's log never showed the new message";

    before = last_sequence();
    run(settings_program);
    wait_log("window-shown", "class=Dialog", before);
    wait_shown("Tapdock");
    Json menu_key;
    for (const auto& window : query("windows")) {
        for (const auto& child : window["children"]) {
            if (child["class"] == "SoftKey" && child["text"] == "Menu") {
                menu_key = child;
            }
        }
    }
    ASSERT_FALSE(menu_key.is_null());
    const Json& rect = menu_key["rect"];
    int middle_x = (rect[0].get<int>() + rect[2].get<int>()) / 2;
    int middle_y = (rect[1].get<int>() + rect[3].get<int>()) / 2;
    before = last_sequence();
    ASSERT_TRUE(browser_->press(screen.x(middle_x), screen.y(middle_y), 0)) << browser_->error();
    wait_log("menu-opened", "text=Menu", before);
    wait_shown("Menu");
}

TEST_F(BrowserView, IdleDeviceWithThePageOpenUsesNoProcessorTime) {
    std::uint64_t before = last_sequence();
    run(settings_program);
    wait_log("window-shown", "class=Dialog", before);
    wait_shown("Tapdock");
    // A connection the browser opened ahead of need is closed by the view once its time for a
    // request is up (5 s); the measurement starts after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    int server = query("status")["server_pid"];
    // Nothing is asked of the device meanwhile.
    EXPECT_TRUE(use_no_processor_time({{server, "the device server"}, {view_->pid(), "the view"}},
                                      std::chrono::seconds(5)));
}

// Whatever the window's width, the whole screen and the log's last line are in sight, and the soft
// keys under the screen carry the front program's labels.
TEST_F(BrowserView, ScreenAndLogsLastLineFitTheWindowAndSoftKeysCarryTheirLabels) {
    std::uint64_t before = last_sequence();
    run(settings_program);
    wait_log("window-shown", "class=Dialog", before);
    wait_shown("Tapdock");
    for (int width : {480, 800, 1280}) {
        ASSERT_TRUE(browser_->resize(width, 800)) << browser_->error();
        // Looked at until the page has laid itself out for the new width.
        auto fits = browser_->run_async(
            when("logged('window-shown') && (() => {"
                 "  const inside = box => box.left >= 0 && box.top >= 0 &&"
                 "    box.right <= window.innerWidth && box.bottom <= window.innerHeight;"
                 "  const log = document.getElementById('log');"
                 "  const last = document.createRange();"
                 "  last.selectNodeContents(log.lastChild);"
                 "  const lines = last.getClientRects();"
                 "  const line = lines[lines.length - 1];"
                 "  const logBox = log.getBoundingClientRect();"
                 "  return inside(image.getBoundingClientRect()) && line && inside(line) &&"
                 "    line.bottom <= logBox.bottom && line.top >= logBox.top &&"
                 "    log.scrollWidth <= log.clientWidth;"
                 "})()",
                 "{ keys: Array.from(document.querySelectorAll('#keys button[data-key$=soft]'))"
                 ".map(b => b.textContent) }"));
        if (!fits || !fits->is_object()) {
            auto layout = browser_->run_async(
                "arguments[0]({ window: [innerWidth, innerHeight],"
                " screen: document.getElementById('screen').getBoundingClientRect(),"
                " log: document.getElementById('log').getBoundingClientRect(),"
                " zoom: document.getElementById('zoom').value })");
            FAIL() << "at " << width << " px the screen or the log's last line is out of sight: "
                   << (layout ? layout->dump() : "no layout");
        }
        EXPECT_EQ((*fits)["keys"], Json::array({"Exit", "Menu"})) << "at " << width << " px";
    }
}

} // namespace
} // namespace tapdock::testing
