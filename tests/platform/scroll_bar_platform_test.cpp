// A window's own vertical scroll bar on the device, through the scroll probe: what a window
// starts with, the style bit following the bar, the track position, ScrollWindowEx moving the
// children, and the scroll codes the stylus and the keys send; and the screen turning.
#include "package_test.h"

#include <cstdint>

namespace tapdock::testing {
namespace {

constexpr const char* scroll_probe_path = "\\Program Files\\Tapdock\\scroll_probe.exe";

// WM_MOVE's lParam for a client origin, each coordinate in 16 bits.
std::int64_t origin(int x, int y) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}

class ScrollBarTest : public PackageTest {
  protected:
    void prepare() override {
        std::uint64_t before = last_sequence();
        run(scroll_probe_path);
        wait_log("probe-bar", "step=ready", before);
    }
    std::vector<Json> events_named(const std::string& name, std::uint64_t after = 0) const {
        std::vector<Json> found;
        for (const auto& entry : log()) {
            if (entry["event"] == name && entry["seq"].get<std::uint64_t>() > after) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

TEST_F(ScrollBarTest, BarFollowsItsChangesAsDesktopWindowsHaveIt) {
    struct Reading {
        const char* step;
        bool got;
        int min, max, page, pos, track;
        bool has_style;
    } expected[] = {
        {"created", true, 0, 100, 0, 0, 0, true},            // WS_VSCROLL gives 0 .. 100
        {"plain", false, -1, -1, 0, -1, -1, false},          // no bar: FALSE, nothing filled in
        {"plain-given-range", true, 0, 100, 10, 0, 0, true}, // a range brings bar and style
        {"plain-range-fits", true, 0, 9, 10, 0, 0, false},   // the page covers it: both go
        {"track-not-set", true, 0, 100, 10, 40, 40, true},   // SIF_TRACKPOS is not the program's
        {"fits-disabled", true, 0, 9, 10, 0, 0, true},       // SIF_DISABLENOSCROLL keeps it
        {"fits", true, 0, 9, 10, 0, 0, false},
        {"range-beyond-page", true, 0, 10, 10, 0, 0, true},
        {"ready", true, 0, 66, 30, 0, 0, true},
    };
    auto readings = events_named("probe-bar");
    ASSERT_EQ(readings.size(), std::size(expected));
    for (std::size_t index = 0; index < readings.size(); ++index) {
        const auto& want = expected[index];
        const auto& got = readings[index];
        EXPECT_EQ(got["step"], want.step);
        EXPECT_EQ(got["got"], want.got) << want.step;
        EXPECT_EQ(got["has_style"], want.has_style) << want.step;
        if (want.got) {
            EXPECT_EQ(got["min"], want.min) << want.step;
            EXPECT_EQ(got["max"], want.max) << want.step;
            EXPECT_EQ(got["page"], want.page) << want.step;
            EXPECT_EQ(got["pos"], want.pos) << want.step;
            EXPECT_EQ(got["track"], want.track) << want.step;
        }
    }
    Json probe;
    for (const auto& window : query("windows")) {
        if (window["text"] == "Scroll Probe") {
            probe = window;
        }
    }
    ASSERT_TRUE(probe.contains("vscroll"));
    // The thumb's share of the 242-pixel track between the 13-pixel arrows is the page's of the
    // range: 242 * 30 / 67 pixels, at the top.
    EXPECT_EQ(probe["vscroll"], Json({{"min", 0},
                                      {"max", 66},
                                      {"page", 30},
                                      {"pos", 0},
                                      {"visible", true},
                                      {"width", 13},
                                      {"thumb", {13, 121}}}));
}

TEST_F(ScrollBarTest, ScrollWindowExMovesEveryChildAndTellsIt) {
    Json scrolled = events_named("probe-scroll").at(0);
    EXPECT_EQ(scrolled["region"], 2) << "SIMPLEREGION";
    EXPECT_EQ(scrolled["update"], Json({0, 238, 240, 268})) << "the strip the move uncovered";
    EXPECT_EQ(scrolled["unmoved"], 1) << "NULLREGION: nothing moved";
    EXPECT_EQ(scrolled["failed"], 0);
    EXPECT_EQ(scrolled["failed_error"], 1400) << "ERROR_INVALID_WINDOW_HANDLE";

    struct Moves {
        const char* child;
        std::vector<std::int64_t> origins; // at creation, then after the scroll by -30
    } expected[] = {{"first", {origin(10, 10), origin(10, -20)}},
                    {"second", {origin(10, 100), origin(10, 70)}}};
    for (const auto& want : expected) {
        std::vector<std::int64_t> origins;
        for (const auto& message : events_named("probe-message")) {
            if (message["window"] == want.child && message["msg"] == 3) {
                origins.push_back(message["lparam"].get<std::int64_t>());
            }
        }
        EXPECT_EQ(origins, want.origins) << want.child;
    }
}

TEST_F(ScrollBarTest, StylusAndKeysSendEveryScrollCode) {
    // The probe's bar: 0 .. 66, page 30, a line of 10; it stands along the window's right edge,
    // x 227 .. 239 and y 26 .. 293, with 13-pixel arrows at its ends and its thumb 108 pixels
    // long, from y 39 at position 0.
    std::uint64_t before = last_sequence();
    const std::vector<std::vector<std::string>> actions = {
        {"tap", "233", "287"},            // the down arrow
        {"tap", "233", "30"},             // the up arrow
        {"tap", "233", "250"},            // the track below the thumb
        {"tap", "233", "105"},            // above the thumb (now at y 147), over the second child
        {"stylus", "down", "233", "50"},  // the thumb, taken 11 pixels below its top
        {"stylus", "move", "233", "117"}, // dragged 67 pixels: position 19
        {"stylus", "move", "233", "117"}, // no further: nothing new
        {"stylus", "up", "233", "117"},
        {"key", "end"},
        {"key", "home"},
        {"key", "page-down"},
        {"key", "page-up"},
    };
    for (const auto& action : actions) {
        devsim_ok(action);
    }
    enum Code { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, End };
    struct Scroll {
        int code, thumb, pos, track; // the message, and the bar when it came
    } expected[] = {
        {LineDown, 0, 0, 0},     {End, 0, 10, 10},
        {LineUp, 0, 10, 10},     {End, 0, 0, 0},
        {PageDown, 0, 0, 0},     {End, 0, 30, 30},
        {PageUp, 0, 30, 30},     {End, 0, 0, 0},
        {ThumbTrack, 19, 0, 19}, {ThumbPosition, 19, 19, 19},
        {End, 0, 19, 19},        {Bottom, 0, 19, 19},
        {End, 0, 37, 37},        {Top, 0, 37, 37},
        {End, 0, 0, 0},          {PageDown, 0, 0, 0},
        {End, 0, 30, 30},        {PageUp, 0, 30, 30},
        {End, 0, 0, 0},
    };
    for (const auto& message : events_named("probe-message", before)) {
        EXPECT_NE(message["msg"], 0x201) << "the bar, not the child under it, takes the stylus";
    }
    auto scrolls = events_named("probe-vscroll", before);
    ASSERT_EQ(scrolls.size(), std::size(expected));
    for (std::size_t index = 0; index < scrolls.size(); ++index) {
        const auto& want = expected[index];
        Json wanted = {
            {"code", want.code}, {"thumb", want.thumb}, {"pos", want.pos}, {"track", want.track}};
        Json got = {{"code", scrolls[index]["code"]},
                    {"thumb", scrolls[index]["thumb"]},
                    {"pos", scrolls[index]["pos"]},
                    {"track", scrolls[index]["track"]}};
        EXPECT_EQ(got, wanted) << "message " << index;
    }
}

class DisplayRotation : public DeviceTest {};

TEST_F(DisplayRotation, ScreenTurnsWithTheTaskbarAndOnlyWhenItChanges) {
    struct Step {
        const char* orientation;
        int width, height;
        bool turned; // a display-rotated event is logged
    } steps[] = {
        {"landscape", 320, 240, true},
        {"landscape", 320, 240, false}, // already so: nothing happens
        {"portrait", 240, 320, true},
    };
    for (const auto& step : steps) {
        std::uint64_t before = last_sequence();
        devsim_ok({"rotate", step.orientation});
        Json display = query("status")["display"];
        EXPECT_EQ(display["width"], step.width) << step.orientation;
        EXPECT_EQ(display["height"], step.height) << step.orientation;
        EXPECT_EQ(display["landscape"], step.width > step.height) << step.orientation;
        auto taskbar_window = top_level_window("HHTaskBar");
        ASSERT_TRUE(taskbar_window);
        EXPECT_EQ((*taskbar_window)["rect"], Json({0, 0, step.width, 26})) << step.orientation;
        bool logged = false;
        for (const auto& entry : log()) {
            logged = logged || (entry["seq"].get<std::uint64_t>() > before &&
                                entry["event"] == "display-rotated");
        }
        EXPECT_EQ(logged, step.turned) << step.orientation;
    }
    auto refused = devsim({"rotate", "sideways"});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_EQ(devsim({"rotate"}).exit_code, 2);
}

} // namespace
} // namespace tapdock::testing
