// TapdockSetup.dll's resources as the build linked them into the library: the display type
// dialog's template, its menu, its menu-bar data word by word and its string, read back from
// the library file.
#include "device_fixture.h"
#include "elf_section.h"

#include "common/dialog_template.h"
#include "common/menu_resources.h"
#include "common/resource_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tapdock::testing {
namespace {

constexpr std::uint16_t rt_menu = 4;
constexpr std::uint16_t rt_dialog = 5;
constexpr std::uint16_t rt_rcdata = 10;

// Loads the library's resources anew for each test, into members of the test object.
class SetupResources : public ::testing::Test {
  protected:
    void SetUp() override {
        auto bytes = device_program_resources(package_folder() / "TapdockSetup.dll");
        ASSERT_TRUE(bytes);
        // Moved into the member before parsing, so that the entries refer to bytes that live as
        // long as they do. bytes_ must not be changed afterwards.
        bytes_ = std::move(*bytes);
        auto entries = device::parse_resource_file(bytes_);
        ASSERT_TRUE(entries);
        entries_ = std::move(*entries);
    }
    // A resource that is not found gives an empty span and no failure of its own; the callers'
    // checks on what they read from it have to notice.
    std::span<const std::byte> data(std::uint16_t type, std::uint16_t number) const {
        const auto* entry = device::find_resource(entries_, device::ResourceName{type},
                                                  device::ResourceName{number});
        return entry != nullptr ? std::span<const std::byte>(entry->data)
                                : std::span<const std::byte>();
    }
    std::vector<std::byte> bytes_; // what the entries point into
    std::vector<device::ResourceEntry> entries_;
};

TEST_F(SetupResources, TheDisplayTypeDialogIsTemplate102) {
    auto dialog = device::parse_dialog_template(data(rt_dialog, 102));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->style, 0x80C80040u);
    EXPECT_EQ(dialog->ex_style, 0u);
    // Four numbers in one comparison, so a failure prints the whole rectangle.
    EXPECT_EQ(std::vector<int>({dialog->x, dialog->y, dialog->width, dialog->height}),
              std::vector<int>({0, 0, 113, 134}));
    EXPECT_EQ(dialog->title, u"Dialog");
    EXPECT_EQ(dialog->point_size, 12);
    EXPECT_EQ(dialog->font_name, u"Microsoft Sans Serif");
    struct Control {
        std::u16string class_name; // by name, as the script gives it
        // The parser gives ids as unsigned 16-bit values, so the label without an id of its own is
        // 0xFFFF here and not -1.
        std::uint32_t id;
        std::u16string text;
        std::vector<int> place;
        std::uint32_t style;
    } expected[] = {
        {u"Button", 1001, u"QVGA / WQVGA", {17, 43, 82, 13}, 0x50000009},
        {u"Button", 1002, u"VGA / WVGA", {17, 84, 68, 13}, 0x50000009},
        {u"Static", 0xFFFF, u"Select display type, please:", {7, 13, 97, 16}, 0x50020000},
    };
    // Fatal, because the loop indexes the parsed controls by the length of the expected table.
    ASSERT_EQ(dialog->controls.size(), std::size(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const auto& control = dialog->controls[index];
        EXPECT_EQ(control.class_name, expected[index].class_name) << index;
        EXPECT_EQ(control.id, expected[index].id) << index;
        EXPECT_EQ(control.text, expected[index].text) << index;
        EXPECT_EQ(std::vector<int>({control.x, control.y, control.width, control.height}),
                  expected[index].place)
            << index;
        EXPECT_EQ(control.style, expected[index].style) << index;
        EXPECT_EQ(control.ex_style, 0u) << index;
    }
}

TEST_F(SetupResources, TheMenuBarIsMenu1003WithItsDataAndString1005) {
    auto menu = device::parse_menu(data(rt_menu, 1003));
    ASSERT_TRUE(menu);
    // Must hold before the first item is read by index.
    ASSERT_EQ(menu->size(), 1u);
    // The item's number, 1004, has to match the command of the second button in the menu-bar data
    // below, and its text the label string 1005.
    EXPECT_EQ((*menu)[0].id, 1004u);
    EXPECT_EQ((*menu)[0].text, u"Ok");
    EXPECT_TRUE((*menu)[0].items.empty());

    auto bar = data(rt_rcdata, 1003);
    // Rounds down to whole words; an empty span gives an empty list, which then fails the
    // comparison.
    std::vector<std::uint16_t> words(bar.size() / 2);
    std::memcpy(words.data(), bar.data(), words.size() * 2);
    // The menu number and the button count, then seven words for each button: 2 + 2 * 7 = 16. The
    // first button has command 1006 and label 0, so no string is looked up for it; the second
    // takes its label from string 1005. Neither opens a submenu, as both end in 0xFFFF.
    EXPECT_EQ(words, (std::vector<std::uint16_t>{1003, 2,                             //
                                                 0xFFFE, 1006, 8, 0x10, 0, 0, 0xFFFF, //
                                                 0xFFFE, 1004, 4, 0x10, 1005, 0, 0xFFFF}));
    // Compares the optional itself, so a missing string fails the test without being read.
    EXPECT_EQ(device::find_resource_string(entries_, 1005), u"Ok");
}

} // namespace
} // namespace tapdock::testing
