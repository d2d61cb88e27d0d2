// devsim screenshot: the picture's size follows the display profile and the zoom, the taskbar
// with its Start button sits where the device has it, and the controls show their state in
// their pixels (a checked box's mark, greyed text of a disabled control, a message box's
// buttons with their labels, pressed under the stylus).
#include "device_fixture.h"
#include "picture.h"

namespace tapdock::testing {
namespace {

// The path is the device's own, so each backslash is doubled for C++; write_device_file puts the
// settings there.
constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
// Nine settings lines, the last of them empty. The states the checked-box test expects of its four
// controls go with this content, so a change here can change that test's table too.
constexpr const char* default_settings =
    "1\n0\n0\n0\n54\n25\n\\windows\\tmail.exe\n-service \"SMS\" -to \"\" -body \"\"\n\n";

// One display and zoom to photograph. The unit is the display's density times the zoom: vga has 2
// picture pixels per 96-dpi pixel, so zoomed three times it has 6, and its 480 pixels of width
// become 1440.
struct Profile {
    const char* name;
    std::vector<std::string> start_options;
    int scale;
    int width, height; // of the picture
    int unit;          // picture pixels per 96-dpi pixel of the device
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Profile.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Profile& profile, std::ostream* out) {
    *out << profile.name;
}

// The second and third rows give the same size and unit by different routes, one by zooming the
// picture and one by the display's own density.
const Profile profiles[] = {
    {"qvga", {}, 1, 240, 320, 1},
    {"qvga zoomed twice", {}, 2, 480, 640, 2},
    {"vga", {"--display", "vga"}, 1, 480, 640, 2},
    {"qvga landscape", {"--landscape"}, 1, 320, 240, 1},
    {"vga zoomed three times", {"--display", "vga"}, 3, 1440, 1920, 6},
};

class ScreenshotProfile : public DeviceTest, public ::testing::WithParamInterface<Profile> {
  protected:
    // Overrides the fixture's hook, so that the device has the display its row describes.
    std::vector<std::string> start_options() const override { return GetParam().start_options; }
};

// Bounds rather than an exact colour, so a slightly different shade still counts as red.
bool is_red(Pixel pixel) {
    return pixel.red > 200 && pixel.green < 130 && pixel.blue < 90;
}
// Blue must lead red by more than 50, which white and greys cannot meet: for white, 255 is not
// above 305. Green is not looked at. The message box test uses this for a pressed button too.
bool is_bar_blue(Pixel pixel) {
    return pixel.blue > 100 && pixel.blue > pixel.red + 50;
}

TEST_P(ScreenshotProfile, PictureHasTheDisplaysSizeWithTheStartButtonAtTheTaskbarsLeft) {
    const Profile& profile = GetParam();
    auto file = root_ / "screen.png";
    devsim_ok({"screenshot", file.string(), "--scale", std::to_string(profile.scale)});
    auto picture = read_picture(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, profile.width);
    EXPECT_EQ(picture->height, profile.height);
    int unit = profile.unit;
    // The flag's first pane is red; the bar round it is the taskbar's blue, down to the
    // taskbar's height (26 pixels at 96 dpi) and not below.
    EXPECT_TRUE(is_red(picture->at(8 * unit, 8 * unit)));
    EXPECT_TRUE(is_bar_blue(picture->at(24 * unit, 2 * unit)));
    // This row and the next lie on either side of the taskbar's lower edge. With a unit of 6 the
    // edge is at 156, and the rows read are 150 and 162.
    EXPECT_TRUE(is_bar_blue(picture->at(picture->width / 2, 25 * unit)));
    EXPECT_FALSE(is_bar_blue(picture->at(picture->width / 2, 27 * unit)));
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenshotProfile, ::testing::ValuesIn(profiles));

class ScreenshotOfControls : public DeviceTest {
  protected:
    // Asks the device for its windows anew at each call, so the dialog must already be up. The
    // first child with the id wins.
    Json control(int id) const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "Dialog" && window["text"] == "Tapdock") {
                for (const auto& child : window["children"]) {
                    if (child["id"] == id) {
                        return child;
                    }
                }
            }
        }
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // and the test goes on.
        ADD_FAILURE() << "no control " << id;
        // A rectangle of zeros lets the caller index all four edges after a failed search.
        return Json::object({{"rect", {0, 0, 0, 0}}});
    }
};

TEST_F(ScreenshotOfControls, CheckedBoxShowsItsMarkAndDisabledTextIsGreyed) {
    install_package();
    write_device_file(settings_file, default_settings);
    // Taken before the program starts, so that the wait below is for this dialog's event and not
    // for one logged earlier.
    std::uint64_t before = last_sequence();
    run(settings_program);
    wait_log("window-shown", "class=Dialog", before);
    auto file = root_ / "settings.png";
    devsim_ok({"screenshot", file.string()});
    auto picture = read_picture(file);
    ASSERT_TRUE(picture);
    struct Case {
        const char* what;
        int id;
        bool marked;    // a green mark in the box at its left
        bool dark_text; // black text (enabled) rather than grey (disabled)
    };
    const Case cases[] = {
        {"the checked Tap-and-Hold box", 1036, true, true},
        {"the unchecked Tap box", 1037, false, true},
        {"the enabled browse button of the hold group", 1032, false, true},
        {"the disabled browse button of the tap group", 1033, false, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.what);
        Json rect = control(expected.id)["rect"];
        int left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
        // The mark is looked for only in the leftmost 13 pixels. The buttons go through the same
        // check and must show no green there.
        EXPECT_EQ(picture->has_green(left, top, left + 13, bottom), expected.marked);
        // The inset of 2 keeps a dark outer edge of the control from passing for its text.
        Pixel darkest = picture->darkest(left + 2, top + 2, right - 2, bottom - 2);
        if (expected.dark_text) {
            // The sum must stay below 192, an average of less than 64 a channel.
            EXPECT_LT(darkest.red + darkest.green + darkest.blue, 3 * 0x40);
        } else {
            // Even the smallest channel of the darkest pixel must be above 144, so one dark pixel
            // is enough to fail a disabled control.
            EXPECT_GT(std::min({darkest.red, darkest.green, darkest.blue}), 0x90);
        }
    }
}

TEST_F(ScreenshotOfControls, BadUsesFailWithAMessage) {
    struct Case {
        const char* what;
        std::string root;
        std::string file;
        std::vector<std::string> options;
        int exit_code;
    };
    // A folder in which no device was started. The object must outlive the loop, as the table
    // keeps only its path.
    TemporaryFolder no_device;
    std::string picture = (root_ / "x.png").string();
    // Exit code 2 stands for an option out of range, 1 for a picture that could not be taken or
    // written.
    const Case cases[] = {
        {"zoom 0", root_.string(), picture, {"--scale", "0"}, 2},
        {"zoom 9", root_.string(), picture, {"--scale", "9"}, 2},
        {"a folder that is not there", root_.string(), (root_ / "none" / "x.png").string(), {}, 1},
        {"no device running", no_device.path().string(), picture, {}, 1},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.what);
        // The command line is put together here because the root differs from case to case.
        std::vector<std::string> arguments{devsim_path().string(), "--root", expected.root,
                                           "screenshot", expected.file};
        arguments.insert(arguments.end(), expected.options.begin(), expected.options.end());
        auto result = run_command(arguments);
        EXPECT_EQ(result.exit_code, expected.exit_code);
        EXPECT_FALSE(result.err.empty());
    }
}

// Every message box button shows its label on a button's face, where `windows` says it stands,
// and the one under the stylus shows pressed until the stylus lifts.
TEST_F(ScreenshotOfControls, MessageBoxButtonsShowTheirLabelsAndThePressedOne) {
    install_package();
    int asker = run(probe_path, "message-box 36 Go on?"); // MB_YESNO | MB_ICONQUESTION
    wait_window("MessageBox");
    auto box = top_level_window("MessageBox");
    ASSERT_TRUE(box);
    ASSERT_EQ((*box)["children"].size(), 2u);
    auto file = root_ / "box.png";
    // Reads one pixel, 4 in from the top left corner, clear of the button's edge and of the label
    // in its middle.
    auto button_face = [](const Picture& picture, const Json& rect) {
        return picture.at(rect[0].get<int>() + 4, rect[1].get<int>() + 4);
    };
    auto shows_dark_label = [](const Picture& picture, const Json& rect) {
        Pixel darkest = picture.darkest(rect[0].get<int>() + 3, rect[1].get<int>() + 3,
                                        rect[2].get<int>() - 3, rect[3].get<int>() - 3);
        return darkest.red + darkest.green + darkest.blue < 3 * 0x40;
    };
    devsim_ok({"screenshot", file.string()});
    auto picture = read_picture(file);
    ASSERT_TRUE(picture);
    for (const auto& button : (*box)["children"]) {
        SCOPED_TRACE(button["text"].get<std::string>());
        EXPECT_FALSE(is_bar_blue(button_face(*picture, button["rect"]))) << "a button's face";
        EXPECT_TRUE(shows_dark_label(*picture, button["rect"]));
    }
    // Refers into the box queried before the press, so box must stay unchanged until the end of
    // the test.
    const Json& yes = (*box)["children"][0]["rect"];
    int x = (yes[0].get<int>() + yes[2].get<int>()) / 2;
    int y = (yes[1].get<int>() + yes[3].get<int>()) / 2;
    // Only the down half of a tap, so that the button is still pressed when the next picture is
    // taken.
    devsim_ok({"stylus", "down", std::to_string(x), std::to_string(y)});
    devsim_ok({"screenshot", file.string()});
    picture = read_picture(file);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(is_bar_blue(button_face(*picture, yes))) << "pressed: the selection's blue";
    EXPECT_FALSE(shows_dark_label(*picture, yes)) << "its label white on it";
    EXPECT_TRUE(shows_dark_label(*picture, (*box)["children"][1]["rect"])) << "No stays up";
    // Lifting at the same point completes the click, and the program then ends with the pressed
    // button's id as its exit code.
    devsim_ok({"stylus", "up", std::to_string(x), std::to_string(y)});
    EXPECT_EQ(wait_exit(asker), 6) << "IDYES";
}

} // namespace
} // namespace tapdock::testing
