// The renderer in-process, on window trees made for the case: the scroll bar's thumb stands where
// its snapshot says, the tap-and-hold ring lights up with the hold, a popup shows its highlighted
// item, hidden windows stay undrawn, a line too long for its place is cut with an ellipsis, a push
// button under the stylus shows pressed, a bordered window its frame, and no drawing leaves a
// line behind to the next.
#include "picture.h"

#include "../../tools/devsim/screen/font_files.h"
#include "../../tools/devsim/screen/painter.h"
#include "../../tools/devsim/screen/screen_renderer.h"

#include "../../platform/include/device_constants.h"

#include <gtest/gtest.h>

#include <fstream>

namespace devsim::screen {
namespace {

using device::protocol::WindowKind;
using tapdock::testing::Picture;
using tapdock::testing::Pixel;

Screen qvga_screen() {
    Screen screen;
    screen.display = {240, 320, 96, 26, 26, false};
    return screen;
}

WindowSnapshot window_at(WindowKind kind, device::protocol::Rect rect) {
    WindowSnapshot window;
    window.kind = kind;
    window.rect = rect;
    window.visible = true;
    return window;
}

Picture drawn(const Screen& screen) {
    auto png = render_png(screen, 1);
    EXPECT_TRUE(png) << (png ? "" : png.failure().message);
    auto file = std::filesystem::temp_directory_path() /
                ("screen-renderer-" + std::to_string(getpid()) + ".png");
    std::ofstream(file, std::ios::binary) << (png ? *png : std::string());
    auto picture = tapdock::testing::read_picture(file);
    std::filesystem::remove(file);
    EXPECT_TRUE(picture);
    return picture.value_or(Picture{});
}

bool is_white(Pixel pixel) {
    return pixel.red == 255 && pixel.green == 255 && pixel.blue == 255;
}
bool is_selection(Pixel pixel) {
    return pixel.red == 0x31 && pixel.green == 0x6A && pixel.blue == 0xC5;
}

bool is_red(Pixel pixel) {
    return pixel.red > 200 && pixel.green < 100 && pixel.blue < 100;
}

TEST(ScreenRenderer, ScrollBarThumbStandsWhereTheSnapshotSays) {
    struct Case {
        const char* what;
        std::int32_t thumb_top, thumb_bottom; // from the window's top
        bool visible;
        bool thumb_at_top, thumb_at_bottom;
    };
    const Case cases[] = {
        {"at the start", 13, 134, true, true, false},
        {"at the end", 134, 255, true, false, true},
        {"shown disabled: no thumb", 0, 0, true, false, false},
        {"hidden", 13, 134, false, false, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.what);
        Screen screen = qvga_screen();
        WindowSnapshot dialog = window_at(WindowKind::Dialog, {0, 26, 240, 294});
        dialog.vertical_scroll = device::protocol::ScrollBarSnapshot{
            0, 99, 50, 0, expected.visible, 13, expected.thumb_top, expected.thumb_bottom};
        screen.windows.push_back(dialog);
        Picture picture = drawn(screen);
        // The thumb covers half the track, the half the snapshot says.
        Pixel near_top = picture.at(233, 60), near_bottom = picture.at(233, 280);
        EXPECT_EQ(near_top.blue > near_top.red + 20, expected.thumb_at_top);
        EXPECT_EQ(near_bottom.blue > near_bottom.red + 20, expected.thumb_at_bottom);
    }
}

TEST(ScreenRenderer, HoldRingLightsUpOverTheDelay) {
    struct Case {
        std::int64_t elapsed_ms;
        int lit;
    };
    const Case cases[] = {{-5, 0},  {0, 0},   {49, 0},  {50, 1},
                          {200, 4}, {399, 7}, {400, 8}, {900, 8}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.elapsed_ms);
        EXPECT_EQ(lit_hold_dots(expected.elapsed_ms, 400), expected.lit);
        Screen screen = qvga_screen();
        screen.gesture = device::protocol::GestureSnapshot{100, 150, 1000, 400};
        screen.time_ms = 1000 + expected.elapsed_ms;
        Picture picture = drawn(screen);
        // The first dot stands straight above the stylus, the fifth straight below.
        EXPECT_EQ(is_red(picture.at(100, 138)), expected.lit >= 1);
        EXPECT_EQ(is_red(picture.at(100, 162)), expected.lit >= 5);
    }
}

// A hold in a corner (the Start button's) keeps all eight dots on the screen: the ring moves in
// from the edges, in every corner, at both densities.
TEST(ScreenRenderer, HoldRingStaysWholeOnTheScreenInItsCorners) {
    const std::pair<int, int> corners[] = {{0, 0}, {3, 5}, {239, 0}, {0, 319}, {239, 319}};
    for (int dpi : {96, 192}) {
        double unit = dpi / 96.0;
        for (auto [x, y] : corners) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " at " +
                         std::to_string(dpi));
            auto centre = hold_ring_centre(x, y, unit, 240, 320);
            double reach = (hold_ring_radius + hold_dot_radius) * unit;
            EXPECT_GE(centre.x - reach, 0);
            EXPECT_GE(centre.y - reach, 0);
            EXPECT_LE(centre.x + reach, 240);
            EXPECT_LE(centre.y + reach, 320);
        }
    }
    // Away from the edges the ring stays centred on the stylus.
    auto middle = hold_ring_centre(100, 150, 1, 240, 320);
    EXPECT_DOUBLE_EQ(middle.x, 100.5);
    EXPECT_DOUBLE_EQ(middle.y, 150.5);
    // Drawn: a hold on the Start button lights a dot that stays inside the screen's top rows.
    Screen screen = qvga_screen();
    screen.gesture = device::protocol::GestureSnapshot{2, 2, 1000, 400};
    screen.time_ms = 1400;
    Picture picture = drawn(screen);
    auto top = hold_ring_centre(2, 2, 1, 240, 320);
    EXPECT_TRUE(is_red(picture.at(static_cast<int>(top.x), static_cast<int>(top.y - 12))))
        << "the first dot, straight above the ring's centre";
}

// The item the keys have reached stands on the selection's colour, the others on the popup's.
TEST(ScreenRenderer, PopupShowsItsHighlightedItem) {
    for (std::int32_t highlighted : {0, 1}) {
        Screen screen = qvga_screen();
        WindowSnapshot popup = window_at(WindowKind::MenuPopup, {100, 100, 200, 152});
        popup.children.push_back(window_at(WindowKind::MenuItem, {100, 100, 200, 126}));
        popup.children.push_back(window_at(WindowKind::MenuItem, {100, 126, 200, 152}));
        popup.menu_popup = device::protocol::MenuPopupSnapshot{};
        popup.menu_popup->highlighted = highlighted;
        screen.windows.push_back(popup);
        Picture picture = drawn(screen);
        EXPECT_EQ(is_selection(picture.at(190, 113)), highlighted == 0);
        EXPECT_EQ(is_selection(picture.at(190, 139)), highlighted == 1);
    }
}

// The stylus down on a push button presses it; beside it, or lifted, the button is up.
TEST(ScreenRenderer, PushButtonUnderTheStylusShowsPressed) {
    struct Case {
        const char* what;
        std::optional<device::protocol::StylusSnapshot> stylus;
        bool enabled;
        bool pressed;
    };
    const Case cases[] = {
        {"stylus on it", device::protocol::StylusSnapshot{60, 200}, true, true},
        {"stylus beside it", device::protocol::StylusSnapshot{150, 200}, true, false},
        {"stylus up", std::nullopt, true, false},
        {"disabled", device::protocol::StylusSnapshot{60, 200}, false, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.what);
        Screen screen = qvga_screen();
        WindowSnapshot button = window_at(WindowKind::Button, {20, 187, 120, 213});
        button.text = u"Yes";
        button.enabled = expected.enabled;
        screen.windows.push_back(button);
        screen.stylus = expected.stylus;
        Picture picture = drawn(screen);
        EXPECT_EQ(is_selection(picture.at(25, 192)), expected.pressed);
        // Its label stands in its middle either way: white on the pressed face, dark on the raised
        // one, grey when disabled.
        Pixel darkest = picture.darkest(50, 190, 90, 210);
        int ink = darkest.red + darkest.green + darkest.blue;
        if (expected.pressed) {
            EXPECT_GT(ink, 3 * 0x30) << "no pixel darker than the selection's blue";
        } else {
            EXPECT_LT(ink, expected.enabled ? 3 * 0x40 : 3 * 0xC0);
        }
    }
}

// A program's window with WS_BORDER is framed, so that it stands apart from a white window
// beneath it (the Start menu over a program); one without is not.
TEST(ScreenRenderer, BorderedWindowShowsItsFrame) {
    for (bool bordered : {true, false}) {
        SCOPED_TRACE(bordered);
        Screen screen = qvga_screen();
        WindowSnapshot window = window_at(WindowKind::Program, {0, 26, 160, 130});
        window.style = bordered ? WS_POPUP | WS_BORDER : WS_POPUP;
        screen.windows.push_back(window);
        Picture picture = drawn(screen);
        EXPECT_EQ(!is_white(picture.at(80, 129)), bordered) << "its bottom edge";
        EXPECT_TRUE(is_white(picture.at(80, 80))) << "its inside";
    }
}

// Text leaves no current point behind it: the stylus's ring drawn next is a ring alone, with no
// line running to it from where the text ended.
TEST(ScreenRenderer, NothingIsDrawnBetweenTheLastTextAndTheStylus) {
    Screen screen = qvga_screen();
    WindowSnapshot label = window_at(WindowKind::Static, {10, 40, 120, 60});
    label.text = u"Label";
    screen.windows.push_back(label);
    screen.stylus = device::protocol::StylusSnapshot{200, 280};
    auto frame = render_frame(screen, 1);
    ASSERT_TRUE(frame);
    int stray = 0;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
            const std::uint8_t* pixel =
                &frame->rgba[(static_cast<std::size_t>(y) * frame->width + x) * 4];
            bool magenta = pixel[0] > 150 && pixel[1] < 90 && pixel[2] > 150;
            bool near_ring = std::abs(x - 200) <= 8 && std::abs(y - 280) <= 8;
            stray += magenta && !near_ring ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0) << "pixels of the stylus's colour away from its ring";
}

TEST(ScreenRenderer, HiddenWindowsAndTheirChildrenAreNotDrawn) {
    Screen screen = qvga_screen();
    WindowSnapshot popup = window_at(WindowKind::MenuPopup, {100, 100, 200, 200});
    popup.children.push_back(window_at(WindowKind::MenuItem, {100, 100, 200, 126}));
    popup.visible = false;
    screen.windows.push_back(popup);
    WindowSnapshot shown = window_at(WindowKind::Dialog, {0, 250, 240, 294});
    shown.children.push_back(window_at(WindowKind::Button, {10, 260, 80, 284}));
    shown.children.back().visible = false;
    screen.windows.push_back(shown);
    Picture picture = drawn(screen);
    // The desktop shows where the hidden popup would be; the dialog is white where its hidden
    // button would be.
    EXPECT_FALSE(is_white(picture.at(150, 150)));
    EXPECT_TRUE(is_white(picture.at(45, 272)));
}

TEST(ScreenRenderer, LineTooLongIsCutAfterAWordWithAnEllipsis) {
    auto fonts = find_font_files();
    ASSERT_TRUE(fonts) << fonts.failure().message;
    auto painter = Painter::create(240, 26, 1, 96, *fonts);
    ASSERT_TRUE(painter) << painter.failure().message;
    TextStyle style{11, true};
    const std::u16string caption = u"You must specify path for the program";
    double width = painter->text_width(u"You must specify path fo", style);
    std::u16string cut = painter->fitted(caption, width, style);
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.back(), u'\u2026');
    EXPECT_NE(cut[cut.size() - 2], u' ');
    EXPECT_LE(painter->text_width(cut, style), width);
    EXPECT_EQ(caption.substr(0, cut.size() - 1), cut.substr(0, cut.size() - 1));
    // The whole caption would not fit.
    EXPECT_GT(painter->text_width(caption, style), width);
    EXPECT_EQ(painter->fitted(u"Confirm", width, style), u"Confirm");
}

} // namespace
} // namespace devsim::screen
