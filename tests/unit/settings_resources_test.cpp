// The settings program's resources as the build linked them into TapdockSettings.exe: the two
// dialog templates, the menus, the menu-bar data, the strings and the icon, read back from the
// program file and compared with the design's tables.
#include "device_fixture.h"
#include "elf_section.h"

#include "common/resource_file.h"
#include "include/device_constants.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tapdock::testing {
namespace {

// Type numbers under which the program file keeps its resources. A group icon (14) holds no
// pixels; it names images of type 3 by their number.
constexpr std::uint16_t rt_icon = 3;
constexpr std::uint16_t rt_menu = 4;
constexpr std::uint16_t rt_dialog = 5;
constexpr std::uint16_t rt_rcdata = 10;
constexpr std::uint16_t rt_group_icon = 14;

// Little-endian values, names and texts of a resource's data, read in order; a read past the
// end leaves `failed` set and gives zeros.
class Reader {
  public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
    // Copies with memcpy because a field may lie at an address its type could not be read from
    // directly. The bytes are taken in the host's order, so little-endian data needs a
    // little-endian host.
    template <typename Value> Value next() {
        Value value{};
        // The offset never passes the size, so this subtraction cannot wrap round. A failed read
        // moves to the end, which makes the later reads fail too; a parser can thus read straight
        // through and look at `failed` once. It also makes at_end() true, so at_end() alone does
        // not prove success.
        if (bytes_.size() - offset_ < sizeof(Value)) {
            failed = true;
            offset_ = bytes_.size();
            return value;
        }
        std::memcpy(&value, bytes_.data() + offset_, sizeof(Value));
        offset_ += sizeof(Value);
        return value;
    }
    std::u16string text() {
        std::u16string value;
        // A read past the end gives zero, so a text without a terminator ends here as well, with
        // `failed` set and the units read so far returned.
        for (auto unit = next<std::uint16_t>(); unit != 0 && !failed;
             unit = next<std::uint16_t>()) {
            value.push_back(static_cast<char16_t>(unit));
        }
        return value;
    }
    // A name or a number: 0xFFFF and a number, or a zero-terminated text (empty: none).
    std::u16string text_or_number() {
        // Looks ahead without moving, because a text starts at these same two bytes. The bytes FF
        // FF 80 00 give "#128". With fewer than two bytes left, text() makes the failing read.
        if (bytes_.size() - offset_ >= 2 && std::to_integer<int>(bytes_[offset_]) == 0xFF &&
            std::to_integer<int>(bytes_[offset_ + 1]) == 0xFF) {
            next<std::uint16_t>();
            return u"#" + to_u16(std::to_string(next<std::uint16_t>()));
        }
        return text();
    }
    // Rounds up to a multiple of four counted from the start of the resource, not from a memory
    // address: 13 becomes 16 and 16 stays. The limit keeps the offset within the data when the
    // padding after the last field is absent.
    void align_to_dword() { offset_ = std::min(bytes_.size(), (offset_ + 3) & ~std::size_t{3}); }
    bool at_end() const { return offset_ == bytes_.size(); }
    bool failed = false;

  private:
    static std::u16string to_u16(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

// Units from 0x80 up become '?', so comparisons made through this function are exact for ASCII
// texts alone, which is what the expected tables hold.
std::string utf8(const std::u16string& text) {
    std::string value;
    for (char16_t unit : text) {
        value.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return value;
}

// A control as the expected table writes it and as parse_dialog fills it. Equality compares all
// the fields, so a moved or restyled control fails just like a missing one.
struct Control {
    int id;
    std::string class_name;
    std::string text;
    int x, y, width, height;
    std::uint32_t style;
    std::uint32_t extended_style = 0;
    bool operator==(const Control&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Control& control) {
    // GoogleTest prints controls through this operator when a comparison fails. std::hex stays set
    // on a stream, so std::dec puts it back for the numbers printed next.
    return stream << control.id << " " << control.class_name << " \"" << control.text << "\" at "
                  << control.x << "," << control.y << " size " << control.width << "x"
                  << control.height << std::hex << " style 0x" << control.style << " extended 0x"
                  << control.extended_style << std::dec;
}

// Names given by number appear as "#" and the number in `menu` and `class_name`, and an absent one
// is empty. The font fields keep their defaults when the style lacks DS_SETFONT.
struct Dialog {
    std::uint32_t style = 0;
    std::uint32_t extended_style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string menu, class_name, caption;
    int font_size = 0;
    std::string font;
    std::vector<Control> controls;
};

// The classes that a template may name by number.
std::string class_name_of(const std::u16string& name) {
    // The names come from Reader::text_or_number, so class number 128 arrives as "#128". A number
    // not listed here passes through in that form and shows up in the failure message.
    if (name == u"#128") {
        return "Button";
    }
    if (name == u"#129") {
        return "Edit";
    }
    if (name == u"#130") {
        return "Static";
    }
    return utf8(name);
}

// A dialog template in the form the device reads (DLGTEMPLATE, then its items).
std::optional<Dialog> parse_dialog(std::span<const std::byte> bytes) {
    Reader reader(bytes);
    Dialog dialog;
    dialog.style = reader.next<std::uint32_t>();
    dialog.extended_style = reader.next<std::uint32_t>();
    // The item count stands between the styles and the position, so the reads must keep this
    // order.
    auto count = reader.next<std::uint16_t>();
    dialog.x = reader.next<std::int16_t>();
    dialog.y = reader.next<std::int16_t>();
    dialog.width = reader.next<std::int16_t>();
    dialog.height = reader.next<std::int16_t>();
    dialog.menu = utf8(reader.text_or_number());
    dialog.class_name = utf8(reader.text_or_number());
    dialog.caption = utf8(reader.text());
    // The size and font name are present in the data just when this bit is set. Reading them
    // without it would consume the first control's bytes.
    if (dialog.style & DS_SETFONT) {
        dialog.font_size = reader.next<std::uint16_t>();
        dialog.font = utf8(reader.text());
    }
    for (int index = 0; index < count; ++index) {
        // Each item starts on a four-byte boundary, while the texts before it can end on any even
        // offset. Without this step the styles would be read from the padding.
        reader.align_to_dword();
        Control control{};
        control.style = reader.next<std::uint32_t>();
        control.extended_style = reader.next<std::uint32_t>();
        control.x = reader.next<std::int16_t>();
        control.y = reader.next<std::int16_t>();
        control.width = reader.next<std::int16_t>();
        control.height = reader.next<std::int16_t>();
        // Read as signed, so the id 0xFFFF of a label or group box becomes the -1 in the expected
        // table.
        control.id = reader.next<std::int16_t>();
        control.class_name = class_name_of(reader.text_or_number());
        control.text = utf8(reader.text_or_number());
        // The length in bytes of the item's creation data. It is stepped over through next(), so a
        // length that runs past the end sets `failed`.
        auto extra = reader.next<std::uint16_t>();
        for (int skipped = 0; skipped < extra; ++skipped) {
            reader.next<std::uint8_t>();
        }
        dialog.controls.push_back(control);
    }
    // One check covers all the reads above, since a failure is not cleared. Bytes left over after
    // the last item are not an error here, unlike in parse_menu.
    if (reader.failed) {
        return std::nullopt;
    }
    return dialog;
}

// One menu item: its depth (0 on the bar), whether it opens a popup, its command and text.
struct MenuItem {
    // A popup carries no command in the data, so its command is 0. Depth stands in for nesting,
    // which lets a whole menu be compared as one flat list.
    int depth;
    bool popup;
    int command;
    std::string text;
    bool operator==(const MenuItem&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const MenuItem& item) {
    return stream << "depth " << item.depth << (item.popup ? " popup" : " item") << " "
                  << item.command << " \"" << item.text << "\"";
}

// The items of one menu level, up to the one marked as its last.
bool parse_menu_level(Reader& reader, int depth, std::vector<MenuItem>& items) {
    for (;;) {
        // These flags are kept across the nested call below, because the end mark of a popup is
        // needed after its children have been read.
        auto flags = reader.next<std::uint16_t>();
        MenuItem item{depth, (flags & MF_POPUP) != 0, 0, ""};
        // A popup's text follows its flags at once; reading a command here would swallow the first
        // character.
        if (!item.popup) {
            item.command = reader.next<std::uint16_t>();
        }
        item.text = utf8(reader.text());
        // Must come before the end test: past the end the flags read as zero, so MF_END would
        // never appear and the loop would not stop.
        if (reader.failed) {
            return false;
        }
        items.push_back(item);
        // The popup is stored before its children, and they follow it directly in the data. In
        // menu 1006, "Menu" is the bar's last item, yet "Save", "Close Launcher" and "About" are
        // read before its own MF_END ends the bar.
        if (item.popup && !parse_menu_level(reader, depth + 1, items)) {
            return false;
        }
        if (flags & MF_END) {
            return true;
        }
    }
}

std::optional<std::vector<MenuItem>> parse_menu(std::span<const std::byte> bytes) {
    Reader reader(bytes);
    auto version = reader.next<std::uint16_t>();
    auto header_size = reader.next<std::uint16_t>();
    // Both header words must be zero, as the items are read from right behind them with no header
    // to skip.
    if (version != 0 || header_size != 0) {
        return std::nullopt;
    }
    std::vector<MenuItem> items;
    // The outermost level must end exactly where the data ends, so a misplaced end mark that
    // leaves items unread is refused.
    if (!parse_menu_level(reader, 0, items) || !reader.at_end()) {
        return std::nullopt;
    }
    return items;
}

// An odd last byte is dropped, which is why the menu-bar test also compares the size in bytes.
std::vector<std::uint16_t> words_of(std::span<const std::byte> bytes) {
    std::vector<std::uint16_t> words(bytes.size() / 2);
    std::memcpy(words.data(), bytes.data(), words.size() * 2);
    return words;
}

// The program file is read and parsed once and shared by the tests, which do not change it.
// program_bytes_ is kept beside entries_ because the entries' data lies in it.
class SettingsResources : public ::testing::Test {
  protected:
    // Reports nothing itself: a failure leaves an optional empty, and SetUp then fails each test
    // with the reason.
    static void SetUpTestSuite() {
        program_bytes_ = device_program_resources(package_folder() / "TapdockSettings.exe");
        if (program_bytes_) {
            entries_ = device::parse_resource_file(*program_bytes_);
        }
    }
    void SetUp() override {
        // A fatal failure in SetUp skips the test's body, so data() can use *entries_ without
        // checking it again.
        ASSERT_TRUE(program_bytes_)
            << "no resources in " << package_folder() / "TapdockSettings.exe";
        ASSERT_TRUE(entries_) << "the program's resources are not a well-formed resource file";
    }
    static std::span<const std::byte> data(std::uint16_t type, std::uint16_t name) {
        const auto* entry = device::find_resource(*entries_, device::ResourceName{type},
                                                  device::ResourceName{name});
        // A missing resource is recorded as a failure but does not stop the test; the caller goes
        // on with an empty span.
        EXPECT_NE(entry, nullptr) << "resource " << name << " of type " << type;
        return entry != nullptr ? entry->data : std::span<const std::byte>{};
    }
    static Dialog dialog(std::uint16_t name) {
        auto parsed = parse_dialog(data(rt_dialog, name));
        EXPECT_TRUE(parsed) << "dialog " << name << " is not a well-formed template";
        // An empty Dialog lets the remaining comparisons run and report instead of ending in a
        // read of an empty optional.
        return parsed.value_or(Dialog{});
    }

    static inline std::optional<std::vector<std::byte>> program_bytes_;
    static inline std::optional<std::vector<device::ResourceEntry>> entries_;
};

// The two group boxes have captions made up of blanks alone, and the number of blanks is part of
// the comparison.
const std::string blanks_24(24, ' ');
const std::string blanks_13(13, ' ');

constexpr std::uint32_t check_box_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// The style of text_style with ES_NUMBER added, for the four edit fields of position and size.
constexpr std::uint32_t number_style =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
constexpr std::uint32_t text_style =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// BS_PUSHBUTTON is zero, so a plain push button shows no bit of its own here.
constexpr std::uint32_t button_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER;
constexpr std::uint32_t label_style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr std::uint32_t group_style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;

TEST_F(SettingsResources, SettingsDialogFrameIsAFullScreenFormWithCaptionTapdock) {
    Dialog settings = dialog(102);
    EXPECT_EQ(settings.caption, "Tapdock");
    // The whole style word is compared, so an extra bit fails too. It has the DS_SETFONT bit,
    // 0x40, without which the font size below would stay 0.
    EXPECT_EQ(settings.style, 0x00E80248u);
    EXPECT_EQ(settings.extended_style, 0u);
    EXPECT_EQ(settings.x, 0);
    EXPECT_EQ(settings.y, 0);
    // Sizes and positions in a template are dialog units, which depend on the font, and not
    // pixels.
    EXPECT_EQ(settings.width, 166);
    EXPECT_EQ(settings.height, 202);
    EXPECT_EQ(settings.font_size, 8);
    EXPECT_EQ(settings.font, "MS Shell Dlg");
    EXPECT_EQ(settings.menu, "") << "no menu in the template";
    EXPECT_EQ(settings.class_name, "") << "no class of its own";
}

// Order is part of what is checked, because the order of the items decides the order in which the
// Tab key visits the controls. It is also what pairs up the labels and boxes, as they all share
// the id -1.
TEST_F(SettingsResources, SettingsDialogControlsFollowInTemplateOrder) {
    const std::vector<Control> expected = {
        {1036, "Button", "Tap-and-Hold", 12, 45, 59, 10, check_box_style},
        {1024, "Edit", "", 38, 8, 30, 14, number_style},
        {1025, "Edit", "", 112, 8, 30, 14, number_style},
        {1001, "Edit", "", 38, 30, 30, 14, number_style},
        {1002, "Edit", "", 112, 30, 30, 14, number_style},
        {1030, "Edit", "", 12, 66, 114, 14, text_style},
        {1032, "Button", "...", 129, 66, 14, 14, button_style},
        {1034, "Edit", "", 12, 93, 131, 14, text_style},
        {1037, "Button", "Tap", 12, 117, 28, 10, check_box_style},
        {1031, "Edit", "", 12, 138, 114, 14, text_style},
        {1033, "Button", "...", 129, 138, 14, 14, button_style},
        {1035, "Edit", "", 12, 165, 131, 14, text_style},
        {-1, "Static", "Path:", 12, 56, 18, 8, label_style},
        {-1, "Static", "Parameters:", 12, 83, 88, 8, label_style},
        {-1, "Button", blanks_24, 7, 46, 141, 69, group_style},
        {-1, "Static", "Path:", 12, 127, 18, 8, label_style},
        {-1, "Static", "Parameters:", 12, 155, 88, 8, label_style},
        {-1, "Button", blanks_13, 7, 118, 141, 69, group_style},
        {-1, "Static", "Height:", 85, 33, 24, 8, label_style},
        {-1, "Static", "Width:", 13, 33, 22, 8, label_style},
        {-1, "Static", "X:", 22, 11, 10, 8, label_style},
        {-1, "Static", "Y:", 95, 11, 10, 8, label_style},
    };
    Dialog settings = dialog(102);
    // Fatal, since the loop below indexes both lists by the expected length.
    ASSERT_EQ(settings.controls.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(settings.controls[index], expected[index]) << "control #" << index + 1;
    }
}

TEST_F(SettingsResources, ChooserDialogIsAnEmptyPopupCaptionedChooseFile) {
    Dialog chooser = dialog(103);
    EXPECT_EQ(chooser.caption, "Choose file");
    EXPECT_EQ(chooser.style, 0x80C80048u);
    EXPECT_EQ(chooser.extended_style, 0u);
    EXPECT_EQ(chooser.x, 0);
    EXPECT_EQ(chooser.y, 0);
    EXPECT_EQ(chooser.width, 156);
    EXPECT_EQ(chooser.height, 178);
    EXPECT_EQ(chooser.font_size, 8);
    EXPECT_EQ(chooser.font, "MS Shell Dlg");
    EXPECT_EQ(chooser.menu, "");
    EXPECT_EQ(chooser.class_name, "");
    EXPECT_TRUE(chooser.controls.empty()) << "the chooser makes its list at run time";
}

TEST_F(SettingsResources, MenusHoldTheirItemsAndPopup) {
    // Items stand in reading order, a popup directly before its children, which are one deeper.
    const struct {
        std::uint16_t menu;
        std::vector<MenuItem> items;
    } cases[] = {
        {1006,
         {{0, false, 1012, "Exit"},
          {0, true, 0, "Menu"},
          {1, false, 1014, "Save"},
          {1, false, 1015, "Close Launcher"},
          {1, false, 1017, "About"}}},
        {1018, {{0, false, 1020, "Back"}, {0, false, 1021, "Ok"}}},
    };
    for (const auto& expected : cases) {
        auto items = parse_menu(data(rt_menu, expected.menu));
        // Fatal, because the next line reads the optional.
        ASSERT_TRUE(items) << "menu " << expected.menu << " is not a well-formed menu";
        EXPECT_EQ(*items, expected.items) << "menu " << expected.menu;
    }
}

// Each record is two words and then seven for each button, so two buttons make 2 + 2 * 7 = 16
// words. The last word of a button is 0xFFFF for no submenu; for "Menu" it is 1, its place among
// the items of menu 1006 counted from 0.
TEST_F(SettingsResources, MenuBarDataNamesButtonsCommandsLabelsAndPopup) {
    const struct {
        std::uint16_t menu;
        std::vector<std::uint16_t> words;
    } cases[] = {
        // Menu, button count; then image, command, state, style, label string, 0, submenu.
        {1006,
         {1006, 2, 0xFFFE, 1012, 4, 0x10, 1008, 0, 0xFFFF, 0xFFFE, 1016, 4, 0x18, 1010, 0, 1}},
        {1018,
         {1018, 2, 0xFFFE, 1020, 4, 0x10, 1022, 0, 0xFFFF, 0xFFFE, 1021, 4, 0x10, 1023, 0, 0xFFFF}},
    };
    for (const auto& expected : cases) {
        auto bytes = data(rt_rcdata, expected.menu);
        EXPECT_EQ(bytes.size(), expected.words.size() * 2) << "menu-bar data " << expected.menu;
        EXPECT_EQ(words_of(bytes), expected.words) << "menu-bar data " << expected.menu;
    }
}

// The ids are the label words of the menu-bar data: 1008 and 1010 for bar 1006, 1022 and 1023 for
// bar 1018. String tables are stored in blocks of sixteen ids, and 1008 to 1023 is exactly one
// block, so its first and last places are both covered.
TEST_F(SettingsResources, StringTableHoldsTheButtonLabels) {
    const struct {
        std::uint32_t id;
        std::u16string text;
    } cases[] = {{1008, u"Exit"}, {1010, u"Menu"}, {1022, u"Back"}, {1023, u"Ok"}};
    for (const auto& expected : cases) {
        auto text = device::find_resource_string(*entries_, expected.id);
        ASSERT_TRUE(text) << "string " << expected.id;
        EXPECT_EQ(utf8(*text), utf8(expected.text)) << "string " << expected.id;
    }
}

TEST_F(SettingsResources, IconGroupHoldsOne32By32ImageOf32Bits) {
    // A header of three words, then one 14-byte entry for each image: 6 + 14 = 20 bytes in all,
    // which the at_end() check below confirms.
    Reader group(data(rt_group_icon, 101));
    EXPECT_EQ(group.next<std::uint16_t>(), 0) << "reserved";
    EXPECT_EQ(group.next<std::uint16_t>(), 1) << "an icon, not a cursor";
    // Fatal, as the reads that follow take the fields of exactly one entry.
    ASSERT_EQ(group.next<std::uint16_t>(), 1) << "one image";
    EXPECT_EQ(group.next<std::uint8_t>(), 32) << "width";
    EXPECT_EQ(group.next<std::uint8_t>(), 32) << "height";
    EXPECT_EQ(group.next<std::uint8_t>(), 0) << "no palette";
    // Read for its place alone: skipping it would shift all the fields after it by one byte.
    group.next<std::uint8_t>();
    EXPECT_EQ(group.next<std::uint16_t>(), 1) << "planes";
    EXPECT_EQ(group.next<std::uint16_t>(), 32) << "bits per pixel";
    auto image_size = group.next<std::uint32_t>();
    // The link from the group to its picture: this number is the name of the icon resource looked
    // up below.
    auto image_id = group.next<std::uint16_t>();
    ASSERT_FALSE(group.failed);
    EXPECT_TRUE(group.at_end());

    auto image_bytes = data(rt_icon, image_id);
    // The size is recorded twice, in the group's entry and by the resource itself, and the two
    // must agree.
    EXPECT_EQ(image_bytes.size(), image_size);
    Reader image(image_bytes);
    EXPECT_EQ(image.next<std::uint32_t>(), 40u) << "a BITMAPINFOHEADER";
    EXPECT_EQ(image.next<std::int32_t>(), 32) << "width";
    // An icon's header counts the 32 colour rows and the 32 mask rows together, hence twice the
    // height given in the group.
    EXPECT_EQ(image.next<std::int32_t>(), 64) << "height of the colour and mask bitmaps together";
    EXPECT_EQ(image.next<std::uint16_t>(), 1) << "planes";
    EXPECT_EQ(image.next<std::uint16_t>(), 32) << "bits per pixel";
    EXPECT_EQ(image.next<std::uint32_t>(), 0u) << "uncompressed";
    // The header, the colour bitmap, and the mask of one bit a pixel.
    EXPECT_EQ(image_bytes.size(), 40u + 32 * 32 * 4 + 32 * 4);
}

} // namespace
} // namespace tapdock::testing
