// The settings dialog's scrolling on the device: the range that follows the dialog's height, the
// scroll codes moving every control by what the bar allowed, the screen turning under an open
// dialog, and the fields below the menu bar brought into view by the stylus and by the keys. The
// template places are taken when the dialog opens, at position 0; at every position each control
// must stand exactly that many pixels above its template place.
#include "package_test.h"

#include <string>
#include <vector>

namespace tapdock::testing {
namespace {

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr int tap_parameters = 1035;
constexpr int wm_size = 5;
constexpr int wm_vscroll = 0x115;
enum ScrollCode { LineUp, LineDown, PageUp, PageDown, Top = 6, Bottom = 7 };

// A control's place in the dialog's client pixels.
struct Place {
    int left = 0, top = 0;
    bool operator==(const Place&) const = default;
};

class ScrollingTest : public PackageTest {
  protected:
    void prepare() override {
        // Both action groups on, so that every field takes the focus and typing.
        write_device_file(settings_file, "1\n1\n0\n0\n60\n26\n\\a.exe\n-a\n\\b.exe\n-b\n");
        std::uint64_t before = last_sequence();
        run(settings_program);
        wait_log("window-shown", "class=Dialog", before);
        template_places_ = places();
    }

    Json dialog() const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "Dialog" && window["text"] == "Tapdock") {
                return window;
            }
        }
        ADD_FAILURE() << "no settings dialog";
        return Json::object({{"rect", {0, 0, 0, 0}}, {"children", Json::array()}});
    }
    std::vector<Place> places() const {
        Json frame = dialog();
        std::vector<Place> found;
        for (const auto& child : frame["children"]) {
            found.push_back({child["rect"][0].get<int>() - frame["rect"][0].get<int>(),
                             child["rect"][1].get<int>() - frame["rect"][1].get<int>()});
        }
        return found;
    }
    Json bar() const { return dialog()["vscroll"]; }
    int position() const { return bar()["pos"].get<int>(); }
    std::string dialog_handle() const { return std::to_string(dialog()["hwnd"].get<long long>()); }
    void scroll(int code) const {
        devsim_ok({"send", dialog_handle(), std::to_string(wm_vscroll), std::to_string(code), "0"});
    }

    // Every control stands `scrolled` pixels above its template place, across unchanged.
    void expect_scrolled_by(int scrolled, const std::string& when) const {
        std::vector<Place> expected;
        for (const auto& place : template_places_) {
            expected.push_back({place.left, place.top - scrolled});
        }
        EXPECT_EQ(places(), expected) << when << ": every control " << scrolled << " pixels up";
    }

    std::vector<Place> template_places_;
};

class PortraitScrolling : public ScrollingTest {};

TEST_F(PortraitScrolling, WorkedCaseOfTheFullScreenDialog) {
    // ContentHeight 334 (the 328-pixel template and 6) against the client height of 268.
    EXPECT_EQ(dialog()["rect"], Json({0, 26, 240, 294}));
    // The thumb: the page's share of the 242-pixel track between the arrows, at the top.
    EXPECT_EQ(bar(), Json({{"min", 0},
                           {"max", 66},
                           {"page", 30},
                           {"pos", 0},
                           {"visible", true},
                           {"width", 13},
                           {"thumb", {13, 121}}}));
    struct Step {
        int code;
        int position;
    } steps[] = {{Bottom, 37}, {Top, 0}, {LineDown, 37}, {PageUp, 7}, {PageDown, 37}, {LineUp, 0}};
    for (const auto& step : steps) {
        scroll(step.code);
        EXPECT_EQ(position(), step.position) << "code " << step.code;
        expect_scrolled_by(step.position, "after code " + std::to_string(step.code));
    }
}

TEST_F(PortraitScrolling, ResizeToTheSameHeightChangesNothing) {
    scroll(Bottom);
    Json before = dialog();
    for (const char* size : {"17563888", "17563760"}) { // 240 x 268, then 112 x 268
        devsim_ok({"send", dialog_handle(), std::to_string(wm_size), "0", size});
        EXPECT_EQ(dialog(), before) << "WM_SIZE " << size;
    }
    expect_scrolled_by(37, "after WM_SIZE with the same height");
}

TEST_F(PortraitScrolling, NewHeightsSetTheRangeAndTheContentFollowsThePosition) {
    struct Step {
        const char* what;
        int code;   // a scroll code to send, or -1
        int height; // a WM_SIZE with this client height, or 0
        int max, position;
        bool visible;
    } steps[] = {
        {"to the bottom", Bottom, 0, 66, 37, true},
        {"taller: the largest position drops to 5", -1, 300, 34, 5, true},
        {"1 <= nMax <= 29: one page holds it", -1, 310, 24, 0, false},
        {"back to the full-screen height", -1, 268, 66, 0, true},
        {"to the bottom again", Bottom, 0, 66, 37, true},
        {"taller than the content (nMax -66: the range 0 .. 0)", -1, 400, 0, 0, false},
        {"exactly the content: nMax 0", -1, 334, 0, 0, false},
    };
    for (const auto& step : steps) {
        if (step.code >= 0) {
            scroll(step.code);
        } else {
            devsim_ok({"send", dialog_handle(), std::to_string(wm_size), "0",
                       std::to_string(240 | (step.height << 16))});
        }
        Json scroll_bar = bar();
        EXPECT_EQ(scroll_bar["max"], step.max) << step.what;
        EXPECT_EQ(scroll_bar["pos"], step.position) << step.what;
        EXPECT_EQ(scroll_bar["visible"], step.visible) << step.what;
        expect_scrolled_by(step.position, step.what);
    }
}

TEST_F(PortraitScrolling, TapParametersFieldScrollsIntoViewByStylusAndKeys) {
    // Unscrolled, the field starts at the client area's bottom, under the menu bar.
    EXPECT_EQ(places()[11].top, 268);
    EXPECT_EQ(dialog()["children"][11]["rect"][1], 294);

    struct Way {
        const char* name;
        std::vector<std::vector<std::string>> scroll_and_focus;
        std::string typed;
    } ways[] = {
        // No field has the focus yet: up goes round to the last tab stop, the field.
        {"keys", {{"key", "end"}, {"key", "up"}}, " keys"},
        {"stylus", {{"tap", "233", "287"}, {"click", "Tapdock", "1035"}}, " stylus"},
    };
    std::string text = "-b"; // from the settings file; each way types on at its end
    for (const auto& way : ways) {
        scroll(Top);
        for (const auto& action : way.scroll_and_focus) {
            devsim_ok(action);
        }
        Json field = dialog()["children"][11];
        EXPECT_EQ(field["id"], tap_parameters);
        EXPECT_EQ(field["focused"], true) << way.name;
        EXPECT_EQ(position(), 37) << way.name;
        EXPECT_GE(field["rect"][1].get<int>(), 26) << way.name << ": below the taskbar";
        EXPECT_LE(field["rect"][3].get<int>(), 294) << way.name << ": above the menu bar";
        devsim_ok({"type", way.typed});
        text += way.typed;
        EXPECT_EQ(dialog()["children"][11]["text"], text) << way.name;
    }
}

TEST_F(PortraitScrolling, DraggedThumbMovesTheContentAsItGoes) {
    // The bar stands along the dialog's right edge, x 227 to 239; the thumb starts below the
    // 13-pixel arrow.
    devsim_ok({"stylus", "down", "233", "45"});
    int y = 45;
    while (position() < 20 && y < 294) {
        devsim_ok({"stylus", "move", "233", std::to_string(++y)});
    }
    ASSERT_EQ(position(), 20) << "every position is reachable a pixel at a time";
    expect_scrolled_by(20, "while the thumb is held");
    devsim_ok({"stylus", "up", "233", std::to_string(y)});
    EXPECT_EQ(position(), 20) << "letting go moves nothing";
    expect_scrolled_by(20, "after letting go");
}

class LandscapeScrolling : public ScrollingTest {
  protected:
    std::vector<std::string> start_options() const override { return {"--landscape"}; }
};

TEST_F(LandscapeScrolling, LineUpFromFiftyBringsTheContentBack) {
    // 320 x 188: nMax 146, the largest position 117. Lines and pages from 0, then a drag to 50.
    EXPECT_EQ(bar()["max"], 146);
    struct Step {
        int code;
        int position;
    } steps[] = {{LineDown, 90}, {PageUp, 60}, {PageDown, 90}, {Bottom, 117}, {Top, 0}};
    for (const auto& step : steps) {
        scroll(step.code);
        EXPECT_EQ(position(), step.position) << "code " << step.code;
    }
    devsim_ok({"stylus", "down", "313", "45"});
    int y = 45;
    while (position() < 50 && y < 214) {
        devsim_ok({"stylus", "move", "313", std::to_string(++y)});
    }
    devsim_ok({"stylus", "up", "313", std::to_string(y)});
    ASSERT_EQ(position(), 50);
    expect_scrolled_by(50, "at 50");
    scroll(LineUp);
    EXPECT_EQ(position(), 0) << "50 - 90 clamped";
    expect_scrolled_by(0, "down by 50 to the template places");
}

// Turning the screen to portrait while scrolled: the range shrinks, and when the position no
// longer fits it is clamped and the content follows it.
struct Turn {
    const char* display;
    int scroll_code;
    int landscape_position;
    int portrait_position;
    bool portrait_bar_visible;
};

void PrintTo(const Turn& turn, std::ostream* out) {
    *out << turn.display << " scrolled to " << turn.landscape_position;
}

class TurnedScrolling : public ScrollingTest, public ::testing::WithParamInterface<Turn> {
  protected:
    std::vector<std::string> start_options() const override {
        return {"--display", GetParam().display, "--landscape"};
    }
};

TEST_P(TurnedScrolling, EveryControlStaysThePositionAboveItsTemplatePlace) {
    const Turn& turn = GetParam();
    scroll(turn.scroll_code);
    ASSERT_EQ(position(), turn.landscape_position);
    expect_scrolled_by(turn.landscape_position, "in landscape");
    devsim_ok({"rotate", "portrait"});
    Json status = query("status")["display"];
    EXPECT_EQ(status["landscape"], false);
    EXPECT_EQ(dialog()["rect"], Json({0, 26, 240, status["height"].get<int>() - 26}));
    EXPECT_EQ(position(), turn.portrait_position);
    EXPECT_EQ(bar()["visible"], turn.portrait_bar_visible);
    expect_scrolled_by(turn.portrait_position, "in portrait");
    devsim_ok({"rotate", "landscape"});
    EXPECT_EQ(position(), turn.portrait_position) << "a larger range keeps the position";
    expect_scrolled_by(turn.portrait_position, "in landscape again");
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnedScrolling,
    ::testing::Values(Turn{"qvga", Bottom, 117, 37, true},   // clamped below where it was
                      Turn{"qvga", PageDown, 30, 30, true},  // still within the range
                      Turn{"wqvga", Bottom, 117, 0, false}), // 348 pixels: everything fits
    [](const ::testing::TestParamInfo<Turn>& info) {
        return std::string(info.param.display) + "_from_" +
               std::to_string(info.param.landscape_position);
    });

} // namespace
} // namespace tapdock::testing
