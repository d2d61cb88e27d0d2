// The settings program's file chooser on the device, driven through devsim on a prepared folder
// tree: the folder it starts in, walking down and up, closing with and without a pick, the
// picked path in its field with the focus on it, what a tap, a double tap and the two ok
// commands do, empty folders, the list's sorted order and paths near the length limits; a long
// folder by the stylus alone, through the list's own scroll bar, which the screen shows where
// the stylus finds it.
#include "package_test.h"
#include "picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* settings_file = "\\Program Files\\Tapdock\\settings.ini";
constexpr const char* chooser = "Choose file";
constexpr int chooser_list = 1019;
constexpr int back_command = 1020;
constexpr int hold_path = 1030, tap_path = 1031;
constexpr int hold_browse = 1032, tap_browse = 1033;

// The root of a fresh device, in the list's order.
const std::vector<std::string> fresh_root = {"\\A", "\\My Documents", "\\Program Files", "\\Temp",
                                             "\\Windows"};

class FileChooser : public PackageTest {
  protected:
    void prepare() override {
        // Both actions on, so that both browse buttons are enabled.
        write_device_file(settings_file, "1\n1\n0\n0\n54\n25\n\n\n\n\n");
        make_folder("\\A\\B");
        make_folder("\\A\\C");
        write_device_file("\\A\\f.txt", "text");
    }

    void make_folder(const std::string& device_path) const {
        std::string relative = device_path.substr(1);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        fs::create_directories(host_path("\\") / relative);
    }
    void open_chooser(int browse) const {
        std::uint64_t before = last_sequence();
        devsim_ok({"click", "Tapdock", std::to_string(browse)});
        wait_log("window-shown", std::string("text=") + chooser, before);
    }
    // Waits until the chooser has gone, which is after its dialog ended.
    void expect_chooser_closed(std::uint64_t before) const {
        wait_log("dialog-ended", "", before);
        EXPECT_FALSE(window_with_text(chooser)) << "the chooser is still open";
    }

    std::optional<Json> window_with_text(const std::string& text) const {
        for (const auto& window : query("windows")) {
            if (window["text"] == text && window["visible"] == true) {
                return window;
            }
        }
        return std::nullopt;
    }
    static std::optional<Json> child(const Json& window, int id) {
        for (const auto& control : window["children"]) {
            if (control["id"] == id) {
                return control;
            }
        }
        return std::nullopt;
    }
    Json list() const {
        auto window = window_with_text(chooser);
        if (!window) {
            ADD_FAILURE() << "no chooser";
            return Json::object({{"items", Json::array()}, {"selected", -2}});
        }
        auto found = child(*window, chooser_list);
        EXPECT_TRUE(found) << "the chooser has no list";
        return found ? *found : Json::object({{"items", Json::array()}, {"selected", -2}});
    }
    std::vector<std::string> items() const {
        return list()["items"].get<std::vector<std::string>>();
    }
    int selected() const { return list()["selected"].get<int>(); }
    Json settings_control(int id) const {
        auto window = window_with_text("Tapdock");
        auto found = window ? child(*window, id) : std::nullopt;
        EXPECT_TRUE(found) << "no settings control " << id;
        return found ? *found : Json::object({{"text", ""}, {"focused", false}});
    }
    void select(const std::string& item) const { devsim_ok({"select", chooser, "1019", item}); }
    void open_item(const std::string& item) const {
        devsim_ok({"select", chooser, "1019", item, "--double"});
    }
    void press_ok() const { devsim_ok({"key", "right-soft"}); }
    void press_back() const { devsim_ok({"key", "left-soft"}); }
    // The title bar's ok button, which the chooser asked for.
    void tap_title_ok() const {
        for (const auto& window : query("windows")) {
            if (window["class"] == "TaskbarButton" && window["text"] == "ok") {
                const Json& rect = window["rect"];
                devsim_ok({"tap", std::to_string((rect[0].get<int>() + rect[2].get<int>()) / 2),
                           std::to_string((rect[1].get<int>() + rect[3].get<int>()) / 2)});
                return;
            }
        }
        ADD_FAILURE() << "no ok button in the title bar";
    }
    void send_to_list(int message, int wparam, std::string* answer = nullptr) const {
        std::string hwnd = std::to_string(list()["hwnd"].get<std::uint64_t>());
        std::string out =
            devsim_ok({"send", hwnd, std::to_string(message), std::to_string(wparam), "0"});
        if (answer != nullptr) {
            *answer = out.substr(0, out.find('\n'));
        }
    }
};

// A folder of 200 files, "\Many\file000.txt" to "file199.txt", worked by the stylus alone: no
// `select`, only taps and drags at screen points found from the window tree.
class LongFolder : public FileChooser {
  protected:
    static constexpr int file_count = 200;

    void prepare() override {
        FileChooser::prepare();
        make_folder("\\Many");
        for (int index = 0; index < file_count; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "\\Many\\file%03d.txt", index);
            write_device_file(name, "");
        }
    }

    void stylus(const char* action, int x, int y) const {
        devsim_ok({"stylus", action, std::to_string(x), std::to_string(y)});
    }
    void tap(int x, int y) const { devsim_ok({"tap", std::to_string(x), std::to_string(y)}); }
    // The middle of the row an item shows in, left of the bar; the item must be in view.
    std::pair<int, int> row_of(const std::string& item) const {
        Json shown = list();
        auto all = shown["items"].get<std::vector<std::string>>();
        auto found = std::find(all.begin(), all.end(), item);
        EXPECT_NE(found, all.end()) << item << " is not listed";
        int row = static_cast<int>(found - all.begin()) - shown["top_index"].get<int>();
        int height = shown["item_height"].get<int>();
        EXPECT_GE(row, 0) << item << " is above the rows shown";
        const Json& rect = shown["rect"];
        return {rect[0].get<int>() + 20, rect[1].get<int>() + row * height + height / 2};
    }
    void double_tap(const std::string& item) const {
        auto [x, y] = row_of(item);
        tap(x, y);
        tap(x, y);
    }
    int top_index() const { return list()["top_index"].get<int>(); }
    // The bar's middle column, and its thumb's extent on the screen.
    struct Bar {
        int x = 0, top = 0, bottom = 0, thumb_top = 0, thumb_bottom = 0, width = 0;
    };
    Bar bar() const {
        Json shown = list();
        const Json& rect = shown["rect"];
        const Json& scroll = shown["vscroll"];
        EXPECT_TRUE(scroll["visible"].get<bool>()) << "the list shows no bar";
        int width = scroll["width"].get<int>();
        int top = rect[1].get<int>();
        return {rect[2].get<int>() - width / 2 - 1,
                top,
                rect[3].get<int>(),
                top + scroll["thumb"][0].get<int>(),
                top + scroll["thumb"][1].get<int>(),
                width};
    }
    void open_long_folder() const {
        open_settings();
        open_chooser(hold_browse);
        double_tap("\\Many");
        ASSERT_EQ(items().size(), std::size_t{file_count + 1}) << "the chooser is in \\Many";
    }
};

TEST_F(LongFolder, StylusAloneReachesAndPicksTheLastEntry) {
    open_long_folder();
    // 201 entries ("..", then the files), 19 whole rows of 13 pixels in the 257-pixel list: the
    // bar's range, page and position say so.
    Json scroll = list()["vscroll"];
    EXPECT_EQ(scroll["min"], 0);
    EXPECT_EQ(scroll["max"], file_count);
    EXPECT_EQ(scroll["page"], 19);
    EXPECT_EQ(scroll["pos"], 0);
    constexpr int last_top = file_count + 1 - 19;

    // Each part of the bar, tapped, scrolls and never selects.
    struct Step {
        const char* what;
        int (*y)(const Bar&);
        int top_after;
    };
    const Step steps[] = {
        {"the down arrow", [](const Bar& b) { return b.bottom - b.width / 2; }, 1},
        {"the page below the thumb", [](const Bar& b) { return b.thumb_bottom + 3; }, 20},
        {"the up arrow", [](const Bar& b) { return b.top + b.width / 2; }, 19},
        {"the page above the thumb", [](const Bar& b) { return b.thumb_top - 3; }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Bar place = bar();
        tap(place.x, step.y(place));
        EXPECT_EQ(top_index(), step.top_after);
        EXPECT_EQ(selected(), 0) << "a tap on the bar selected a row";
    }

    // The thumb dragged to the bottom shows the last full page, and the bar follows.
    Bar place = bar();
    int grab = (place.thumb_top + place.thumb_bottom) / 2;
    stylus("down", place.x, grab);
    stylus("move", place.x, grab + 60);
    EXPECT_GT(top_index(), 0) << "the list follows the thumb while it is dragged";
    stylus("move", place.x, place.bottom + 10);
    stylus("up", place.x, place.bottom + 10);
    EXPECT_EQ(top_index(), last_top);
    EXPECT_EQ(list()["vscroll"]["pos"], last_top);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(bar().thumb_bottom, place.bottom - place.width) << "the thumb stands at the end";

    std::uint64_t before = last_sequence();
    double_tap("file199.txt");
    expect_chooser_closed(before);
    EXPECT_EQ(settings_control(hold_path)["text"], "\\Many\\file199.txt");
}

TEST_F(LongFolder, KeysKeepTheSelectionInViewAndTheTopStopsAtTheLastFullPage) {
    open_long_folder();
    for (int press = 0; press < 25; ++press) {
        devsim_ok({"key", "down"});
    }
    EXPECT_EQ(selected(), 25);
    EXPECT_EQ(top_index(), 25 - 19 + 1) << "the selection is on the last whole row";
    EXPECT_EQ(list()["vscroll"]["pos"], top_index());
    // LB_SETTOPINDEX past the last full page stops at it; LB_GETTOPINDEX says where it is.
    std::string answer;
    send_to_list(0x0197 /* LB_SETTOPINDEX */, 195, &answer);
    EXPECT_EQ(answer, "0");
    send_to_list(0x018E /* LB_GETTOPINDEX */, 0, &answer);
    EXPECT_EQ(answer, std::to_string(file_count + 1 - 19));
    // WM_VSCROLL from a program: a page up, then the top.
    send_to_list(0x0115 /* WM_VSCROLL */, 2 /* SB_PAGEUP */, &answer);
    EXPECT_EQ(top_index(), file_count + 1 - 19 - 19);
    send_to_list(0x0115, 6 /* SB_TOP */);
    EXPECT_EQ(top_index(), 0);
    devsim_ok({"key", "up"});
    EXPECT_EQ(selected(), 24);
    EXPECT_EQ(top_index(), 24 - 19 + 1) << "the key brought the selection back into view";
}

TEST_F(LongFolder, SelectReachesAnItemOnTheLastPage) {
    open_long_folder();
    select("file190.txt"); // the list stops at the last full page, not at the item
    EXPECT_EQ(selected(), 191);
    EXPECT_EQ(top_index(), file_count + 1 - 19);
}

TEST_F(LongFolder, ScreenShowsTheBarWhereTheStylusFindsIt) {
    open_long_folder();
    auto thumb_shown_at = [this](const Bar& place) {
        auto file = root_ / "chooser.png";
        devsim_ok({"screenshot", file.string()});
        auto picture = read_picture(file);
        EXPECT_TRUE(picture);
        auto is_thumb = [&](int y) {
            Pixel pixel = picture->at(place.x, y);
            return pixel.red == 0xA9 && pixel.green == 0xBC && pixel.blue == 0xD9;
        };
        // Inside the thumb's extent its colour, beyond it the track's; the row left of the bar
        // is the list's own.
        EXPECT_TRUE(is_thumb(place.thumb_top + 2));
        EXPECT_TRUE(is_thumb(place.thumb_bottom - 3));
        EXPECT_FALSE(is_thumb(place.thumb_top - 3));
        EXPECT_FALSE(is_thumb(place.thumb_bottom + 2));
        Pixel left = picture->at(place.x - place.width, (place.thumb_top + place.thumb_bottom) / 2);
        EXPECT_FALSE(left.red == 0xA9 && left.green == 0xBC && left.blue == 0xD9)
            << "the thumb reaches into the rows";
    };
    Bar at_start = bar();
    EXPECT_EQ(at_start.thumb_top, at_start.top + at_start.width) << "below the up arrow";
    thumb_shown_at(at_start);
    send_to_list(0x0115 /* WM_VSCROLL */, 7 /* SB_BOTTOM */);
    Bar at_end = bar();
    EXPECT_EQ(at_end.thumb_bottom, at_end.bottom - at_end.width) << "above the down arrow";
    thumb_shown_at(at_end);
}

TEST_F(FileChooser, FirstOpeningListsTheRootWithoutParentAndSelectsTheFirst) {
    open_settings();
    open_chooser(hold_browse);
    EXPECT_EQ(items(), fresh_root);
    EXPECT_EQ(selected(), 0);
    Json window = *window_with_text(chooser);
    EXPECT_EQ(window["dialog"]["done_button"], true);
    EXPECT_EQ(list()["focused"], true) << "the list, the only tab stop, has the focus";
    // The list fills the screen but for its margins and the menu bar: 228 x 257 on QVGA.
    Json rect = list()["rect"];
    EXPECT_EQ(rect[2].get<int>() - rect[0].get<int>(), 228);
    EXPECT_EQ(rect[3].get<int>() - rect[1].get<int>(), 257);
}

TEST_F(FileChooser, WalksDownAndUpAndStartsNextTimeAboveTheFolderShownLast) {
    open_settings();
    open_chooser(hold_browse);
    open_item("\\A");
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"}));
    EXPECT_EQ(selected(), 0);
    open_item("\\B");
    EXPECT_EQ(items(), std::vector<std::string>{".."}) << "an empty folder lists only \"..\"";
    EXPECT_EQ(selected(), 0);
    open_item("..");
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"}));
    open_item("\\C");

    // "Back", IDCANCEL (the dialog's close) and the Back key's absence of effect, each opening
    // starting one level above the folder shown last.
    std::uint64_t before = last_sequence();
    press_back();
    expect_chooser_closed(before);
    EXPECT_EQ(settings_control(hold_path)["text"], "") << "closing picks nothing";
    open_chooser(tap_browse);
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"})) << "\\A\\";
    devsim_ok({"key", "back"});
    EXPECT_TRUE(window_with_text(chooser)) << "the Back key does not close the chooser";
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"}));
    before = last_sequence();
    devsim_ok({"close", chooser});
    expect_chooser_closed(before);
    EXPECT_EQ(settings_control(tap_path)["focused"], true)
        << "the focus is on the field the chooser was opened for";
    open_chooser(hold_browse);
    EXPECT_EQ(items(), fresh_root) << "one level above \\A\\";
    EXPECT_EQ(selected(), 0);
}

TEST_F(FileChooser, PickFillsTheFieldItWasOpenedForAndTheNextOpeningListsTheFilesFolder) {
    write_device_file(settings_file, "1\n1\n0\n0\n54\n25\n\\old.exe\n\n\\older.exe\n\n");
    open_settings();
    for (const auto& [browse, path, other_browse] :
         {std::tuple{tap_browse, tap_path, hold_browse},
          std::tuple{hold_browse, hold_path, tap_browse}}) {
        SCOPED_TRACE(browse);
        open_chooser(browse);
        ASSERT_EQ(items(), fresh_root) << "each round starts at the root";
        open_item("\\A");
        select("f.txt");
        std::uint64_t before = last_sequence();
        press_ok();
        expect_chooser_closed(before);
        EXPECT_EQ(settings_control(path)["text"], "\\A\\f.txt") << "the old text is replaced";
        EXPECT_EQ(settings_control(path)["focused"], true);
        open_chooser(other_browse);
        EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"}))
            << "the file's folder, from either button";
        before = last_sequence();
        press_back();
        expect_chooser_closed(before);
    }
}

TEST_F(FileChooser, TapOnlySelectsAndDoubleTapOkAndTitleOkActOnTheSelection) {
    open_settings();
    open_chooser(hold_browse);
    open_item("\\A");
    select("\\C");
    EXPECT_EQ(selected(), 2) << "a tap selects";
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"})) << "and only that";
    tap_title_ok();
    EXPECT_EQ(items(), std::vector<std::string>{".."}) << "the title bar's ok entered \\A\\C\\";
    press_ok();
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"})) << "Ok went up";
    devsim_ok({"key", "down"});
    EXPECT_EQ(selected(), 1) << "the down key moves the selection";
    std::uint64_t before = last_sequence();
    open_item("f.txt");
    expect_chooser_closed(before);
    EXPECT_EQ(settings_control(hold_path)["text"], "\\A\\f.txt");
}

TEST_F(FileChooser, WithNothingSelectedOkTitleOkAndDoubleTapDoNothing) {
    open_settings();
    open_chooser(hold_browse);
    open_item("\\A");
    std::string answer;
    send_to_list(0x0186 /* LB_SETCURSEL */, -1, &answer);
    EXPECT_EQ(answer, "-1");
    ASSERT_EQ(selected(), -1);
    press_ok();
    tap_title_ok();
    // A double tap below the last item selects nothing and so opens nothing.
    Json rect = list()["rect"];
    devsim_ok({"dbltap", std::to_string(rect[0].get<int>() + 20),
               std::to_string(rect[3].get<int>() - 10)});
    EXPECT_TRUE(window_with_text(chooser));
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\B", "\\C", "f.txt"}));
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(settings_control(hold_path)["text"], "");
}

TEST_F(FileChooser, AnEmptyRootListsNothingAndOkDoesNothing) {
    open_settings();
    // The program is running: its files may go, and the root is then empty.
    for (const auto& entry : fs::directory_iterator(host_path("\\"))) {
        fs::remove_all(entry.path());
    }
    open_chooser(hold_browse);
    EXPECT_EQ(items(), std::vector<std::string>{});
    EXPECT_EQ(selected(), -1);
    press_ok();
    EXPECT_TRUE(window_with_text(chooser));
}

TEST_F(FileChooser, ListsInTheDevicesSortedOrder) {
    make_folder("\\S\\zeta");
    make_folder("\\S\\Alpha");
    for (const char* name : {"b", "B2", "a", "_x", "1z", "10", "(p", "\xc3\xa9t\xc3\xa9", "A"}) {
        write_device_file(std::string("\\S\\") + name, "");
    }
    open_settings();
    open_chooser(hold_browse);
    open_item("\\S");
    // Punctuation ("(", ".", "\", "_") before digits, digits before letters, letters without
    // regard to case before other characters; a beginning before what goes on from it; equal
    // items in the order they came.
    std::vector<std::string> listed = items();
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 9),
              (std::vector<std::string>{"(p", "..", "\\Alpha", "\\zeta", "_x", "10", "1z",
                                        listed[7], listed[8]}));
    EXPECT_TRUE((listed[7] == "a" && listed[8] == "A") || (listed[7] == "A" && listed[8] == "a"))
        << listed[7] << " " << listed[8];
    EXPECT_EQ(std::vector<std::string>(listed.begin() + 9, listed.end()),
              (std::vector<std::string>{"b", "B2", "\xc3\xa9t\xc3\xa9"}));
}

TEST_F(FileChooser, PathsNearTheLimitsShowOnlyWhatCanBeOpened) {
    // \F...\ of 202 characters; in it a folder whose path is 258 characters (the longest that
    // can be listed: with "*" and the terminator 260) and one of 259, a file whose full path is
    // 259 characters (the longest a path may be) and one of 260.
    std::string outer(200, 'F');
    std::string folder = "\\" + outer + "\\";
    std::string fits_folder(55, 'D'), long_folder(56, 'E');
    std::string fits_file(57, 'g'), long_file(58, 'h');
    make_folder(folder + fits_folder);
    make_folder(folder + long_folder);
    write_device_file(folder + fits_file, "");
    write_device_file(folder + long_file, "");
    write_device_file(folder + fits_folder + "\\x", "");
    write_device_file(folder + fits_folder + "\\yz", "");
    ASSERT_EQ(folder.size() + fits_folder.size() + 1, 258u);
    ASSERT_EQ(folder.size() + fits_file.size(), 259u);

    open_settings();
    open_chooser(hold_browse);
    open_item("\\" + outer);
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\" + fits_folder, fits_file}));
    open_item("\\" + fits_folder);
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "x"}))
        << "a file whose path would pass the limit is not shown";
    open_item("..");
    std::uint64_t before = last_sequence();
    open_item(fits_file);
    expect_chooser_closed(before);
    EXPECT_EQ(settings_control(hold_path)["text"], folder + fits_file);
    open_chooser(hold_browse);
    EXPECT_EQ(items(), (std::vector<std::string>{"..", "\\" + fits_folder, fits_file}));
}

TEST_F(FileChooser, ListAnswersAsDesktopWin32Does) {
    open_settings();
    open_chooser(hold_browse);
    open_item("\\A");
    select("\\C");
    // LB_GETCOUNT, LB_GETCURSEL, LB_GETTEXTLEN of an item and of a missing one, LB_GETTEXT of a
    // missing index, LB_SETCURSEL beyond the last item (the selection stays), then
    // LB_RESETCONTENT, after which nothing is selected.
    struct Case {
        const char* what;
        int message, wparam;
        const char* answer;
        int selected_after;
    };
    const Case cases[] = {
        {"LB_GETCOUNT", 0x018B, 0, "4", 2},          {"LB_GETCURSEL", 0x0188, 0, "2", 2},
        {"LB_GETTEXTLEN", 0x018A, 3, "5", 2},        {"LB_GETTEXTLEN missing", 0x018A, 4, "-1", 2},
        {"LB_GETTEXT missing", 0x0189, 9, "-1", 2},  {"LB_SETCURSEL beyond", 0x0186, 4, "-1", 2},
        {"LB_SETCURSEL", 0x0186, 3, "3", 3},         {"LB_RESETCONTENT", 0x0184, 0, "0", -1},
        {"LB_GETCURSEL empty", 0x0188, 0, "-1", -1}, {"LB_GETCOUNT empty", 0x018B, 0, "0", -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string answer;
        send_to_list(test.message, test.wparam, &answer);
        EXPECT_EQ(answer, test.answer);
        EXPECT_EQ(selected(), test.selected_after);
    }
}

TEST_F(FileChooser, MenuBarFailureSaysSoAndClosesTheChooser) {
    open_settings();
    open_chooser(hold_browse);
    open_item("\\A");
    press_back();
    devsim_ok({"fault", "menu-bar"});
    std::uint64_t before = last_sequence();
    devsim_ok({"click", "Tapdock", std::to_string(hold_browse)});
    Json box = wait_log("message-box", "", before);
    EXPECT_EQ(box["text"], "Menubar failed");
    EXPECT_EQ(box["caption"], "Error!");
    EXPECT_EQ(box["style"], 0);
    devsim_ok({"answer", "ok"});
    wait_log("dialog-ended", "", before);
    EXPECT_FALSE(window_with_text(chooser));
    open_chooser(hold_browse);
    EXPECT_EQ(items(), fresh_root) << "the failed opening left the folder as it was";
}

} // namespace
} // namespace tapdock::testing
