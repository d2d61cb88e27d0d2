// The rules behind dialogs, in-process: dialog units, the scroll bar's clamping, and reading
// the templates and the menu-bar resources that the resource compiler writes.
#include "common/dialog_template.h"
#include "common/menu_resources.h"
#include "include/device_constants.h"
#include "server/window_manager/services/dialog_units.h"
#include "server/window_manager/services/scroll_bar_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tapdock::testing {
namespace {

using device::server::apply_scroll_info;
using device::server::ScrollBarState;

// Runs the dialog code directly, without a server. The unit and scroll bar tests pass plain values
// through one function and compare the result with a table. The template and menu tests read one
// compiled resource file, split it into entries and parse those picked by number. Each of these
// tests owns the storage behind its entries and keeps it until it is done with them.
struct BaseUnitsCase {
    std::uint16_t point_size;
    std::int32_t dpi;
    std::int32_t horizontal, vertical;
};

TEST(DialogUnits, BaseUnitsFollowFontAndDensity) {
    // The results scale from 6 by 13 at 8 points and 96 dpi, and size 0 gives the same as 8.
    // Rounding comes once, at the end: 10 points at 192 dpi is 6 * 10 / 8 * 2 = 15 across, where
    // rounding 7.5 before doubling would give 16. Down, 32.5 becomes 33.
    const BaseUnitsCase cases[] = {
        {8, 96, 6, 13},   {8, 192, 12, 26}, {0, 96, 6, 13},
        {0, 192, 12, 26}, {9, 96, 7, 15},   {10, 192, 15, 33},
    };
    for (const auto& entry : cases) {
        auto units = device::server::dialog_base_units(entry.point_size, entry.dpi);
        EXPECT_EQ(units.horizontal, entry.horizontal)
            << entry.point_size << " pt at " << entry.dpi << " dpi";
        EXPECT_EQ(units.vertical, entry.vertical)
            << entry.point_size << " pt at " << entry.dpi << " dpi";
    }
}

TEST(DialogUnits, TemplateRectangleRoundsToNearestPixel) {
    // Horizontal dialog units are a quarter of the base width and vertical ones an eighth of the
    // base height: left is 10 * 6 / 4 = 15, top 16 * 13 / 8 = 26, width 140 * 6 / 4 = 210.
    auto qvga = device::server::dialog_rect_to_pixels({6, 13}, 10, 16, 140, 202);
    EXPECT_EQ(qvga.left, 15);
    EXPECT_EQ(qvga.top, 26);
    EXPECT_EQ(qvga.right - qvga.left, 210);
    EXPECT_EQ(qvga.bottom - qvga.top, 328); // 328.25
    auto vga = device::server::dialog_rect_to_pixels({12, 26}, 0, 0, 140, 202);
    // An exact half goes up: 202 * 26 / 8 = 656.5 becomes 657.
    EXPECT_EQ(vga.bottom - vga.top, 657); // 656.5
}

// One change as a program would send it, then the bar's state expected after it.
struct ScrollCase {
    std::uint32_t mask;
    std::int32_t minimum, maximum;
    std::uint32_t page;
    std::int32_t position;
    std::int32_t expected_minimum, expected_maximum;
    std::uint32_t expected_page;
    std::int32_t expected_position;
    bool expected_visible;
};

// Short names to keep the table's rows on one line. The mask says which of a change's values
// count.
constexpr std::uint32_t range = SIF_RANGE, page = SIF_PAGE, position = SIF_POS, all = SIF_ALL;

TEST(ScrollRules, ChangesAreClampedToTheRange) {
    const ScrollCase cases[] = {
        {all, 0, 100, 10, 50, 0, 100, 10, 50, true}, // within the rules
        {all, 0, 100, 10, 95, 0, 100, 10, 91, true}, // position up to max - (page - 1)
        {all, 0, 100, 0, 150, 0, 100, 0, 100, true}, // no page: up to max
        {all, 0, 100, 10, -5, 0, 100, 10, 0, true},  // not below min
        {all, 10, 5, 3, 7, 0, 0, 1, 0, false},       // min above max: 0 .. 0
        {all, 0, 9, 20, 4, 0, 9, 10, 0, false},      // page up to max - min + 1; all shown
        {all, 0, 9, 9, 4, 0, 9, 9, 1, true},         // one position to spare
        {all, 5, 5, 0, 0, 5, 5, 0, 5, false},        // min == bound
        {page, 0, 0, 20, 0, 0, 0, 1, 0, false},      // page alone, against 0 .. 0
        {range | position, -20, 20, 0, -30, -20, 20, 0, -20, true},
    };
    for (const auto& entry : cases) {
        device::protocol::ScrollInfo change{entry.mask, entry.minimum,  entry.maximum,
                                            entry.page, entry.position, 0};
        // Each row starts from a fresh bar, so rows do not depend on one another. That is also why
        // the row with the page alone is measured against the range 0 .. 0.
        ScrollBarState bar = apply_scroll_info(ScrollBarState{}, change);
        std::string label = "mask " + std::to_string(entry.mask) + " range " +
                            std::to_string(entry.minimum) + ".." + std::to_string(entry.maximum) +
                            " page " + std::to_string(entry.page) + " pos " +
                            std::to_string(entry.position);
        EXPECT_EQ(bar.info.minimum, entry.expected_minimum) << label;
        EXPECT_EQ(bar.info.maximum, entry.expected_maximum) << label;
        EXPECT_EQ(bar.info.page, entry.expected_page) << label;
        EXPECT_EQ(bar.info.position, entry.expected_position) << label;
        // In these rows the bar shows only while there is somewhere to scroll: a page of 9 over 0
        // .. 9 leaves positions 0 and 1, a page of 10 leaves just 0 and hides it.
        EXPECT_EQ(bar.visible, entry.expected_visible) << label;
    }
}

TEST(ScrollRules, PositionIsKeptWhenOnlyTheRangeShrinks) {
    ScrollBarState bar = apply_scroll_info({}, {all, 0, 100, 10, 80, 0});
    // The mask names the range alone, so the zeros for page and position are ignored. The old page
    // of 10 stays, and position 80 is brought down to the new limit, 50 - (10 - 1) = 41.
    bar = apply_scroll_info(bar, {range, 0, 50, 0, 0, 0});
    EXPECT_EQ(bar.info.page, 10u);
    EXPECT_EQ(bar.info.position, 41);
}

// The probe's resources as the resource compiler wrote them.
std::vector<device::ResourceEntry> probe_resources(std::vector<std::byte>& storage) {
    std::ifstream file(DIALOG_PROBE_RESOURCES, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // The bytes go into the caller's vector, not a local one, so they outlast this call together
    // with the entries made from them.
    storage.resize(bytes.size());
    std::memcpy(storage.data(), bytes.data(), bytes.size());
    auto entries = device::parse_resource_file(storage);
    // A file that cannot be parsed gives an empty list; the tests then fail at their first lookup
    // or parse.
    return entries ? *entries : std::vector<device::ResourceEntry>{};
}

// The raw template with this number, or an empty span when there is none, which the parser is
// expected to refuse like any other cut template.
std::span<const std::byte> dialog_bytes(const std::vector<device::ResourceEntry>& entries,
                                        std::uint16_t number) {
    // Type 5 is RT_DIALOG in the Windows resource format. The braces around a `uint16_t` make the
    // name a number, not a string.
    const auto* entry = device::find_resource(entries, device::ResourceName{std::uint16_t{5}},
                                              device::ResourceName{number});
    return entry != nullptr ? entry->data : std::span<const std::byte>{};
}

TEST(DialogTemplates, PlainAndExtendedFormsReadAlike) {
    std::vector<std::byte> storage;
    auto entries = probe_resources(storage);
    // Both numbers hold the same dialog, once in each form, so a single set of expectations serves
    // for the two.
    for (std::uint16_t number : {std::uint16_t{100}, std::uint16_t{101}}) {
        auto dialog = device::parse_dialog_template(dialog_bytes(entries, number));
        ASSERT_TRUE(dialog) << "dialog " << number;
        EXPECT_EQ(dialog->title, u"Probe Units");
        EXPECT_EQ(dialog->point_size, 8);
        EXPECT_EQ(dialog->font_name, u"Tahoma");
        EXPECT_EQ(dialog->width, 140);
        EXPECT_EQ(dialog->height, 202);
        // Stops the test here if the count is wrong, since the next line indexes the first
        // control.
        ASSERT_EQ(dialog->controls.size(), 1u);
        const auto& button = dialog->controls[0];
        EXPECT_EQ(button.class_name, u"Button");
        EXPECT_EQ(button.text, u"Go");
        EXPECT_EQ(button.id, 110u);
        EXPECT_EQ(button.x, 10);
        EXPECT_EQ(button.y, 16);
        EXPECT_EQ(button.width, 40);
        EXPECT_EQ(button.height, 14);
        EXPECT_EQ(button.style, 0x50010000u);
    }
}

TEST(DialogTemplates, EveryTruncatedTemplateIsRefused) {
    std::vector<std::byte> storage;
    auto entries = probe_resources(storage);
    for (std::uint16_t number : {std::uint16_t{100}, std::uint16_t{101}, std::uint16_t{200}}) {
        auto bytes = dialog_bytes(entries, number);
        ASSERT_TRUE(device::parse_dialog_template(bytes)) << "dialog " << number;
        auto whole = device::parse_dialog_template(bytes);
        // The template ends with its last control; any shorter piece is not a template.
        std::size_t used = bytes.size();
        // The resource's data may run past the last control, and cutting such bytes leaves a
        // template that still parses. The loop drops them one at a time until one byte less is
        // refused: if 2 of 64 bytes are spare, `used` ends at 62.
        while (used > 0 && device::parse_dialog_template(bytes.first(used - 1))) {
            --used;
        }
        // The loop above proved only that `used - 1` is refused. This tries every shorter length
        // down to 0, so a cut that happens to fall between two controls must be refused as well.
        for (std::size_t length = 0; length < used; ++length) {
            EXPECT_FALSE(device::parse_dialog_template(bytes.first(length)))
                << "dialog " << number << " cut to " << length;
        }
        EXPECT_EQ(whole->controls.size(), number == 200 ? 9u : 1u);
    }
}

TEST(MenuBarResources, BuiltFromMenuDataAndStrings) {
    std::vector<std::byte> storage;
    auto entries = probe_resources(storage);
    auto bar = device::load_menu_bar(entries, 300);
    ASSERT_TRUE(bar) << bar.failure().message;
    // Sizes are asserted before anything is indexed, here and for the menu below.
    ASSERT_EQ(bar->soft_keys.size(), 2u);
    EXPECT_EQ(bar->soft_keys[0].label, u"Done");
    EXPECT_EQ(bar->soft_keys[0].command, 310u);
    EXPECT_FALSE(bar->soft_keys[0].popup_index);
    EXPECT_EQ(bar->soft_keys[1].label, u"Menu");
    // The key's popup index counts into `bar->menu`, which is why the items checked below are
    // those of `menu[1]`. The first key has a command and no popup.
    EXPECT_EQ(bar->soft_keys[1].popup_index, std::optional<std::uint16_t>(1));
    ASSERT_EQ(bar->menu.size(), 2u);
    ASSERT_EQ(bar->menu[1].items.size(), 3u);
    EXPECT_EQ(bar->menu[1].items[2].text, u"Grayed");
    EXPECT_EQ(bar->menu[1].items[2].id, 322u);
    // Only the lowest bit is compared, so other flags on the item do not matter.
    EXPECT_EQ(bar->menu[1].items[2].flags & 0x1u, 0x1u); // MF_GRAYED
}

TEST(MenuBarResources, MissingOrMalformedResourcesFail) {
    std::vector<std::byte> storage;
    auto entries = probe_resources(storage);
    // Number 100 is in the same file as a dialog, so a matching number alone must not be enough to
    // make a menu bar.
    for (std::uint16_t number : {std::uint16_t{301}, std::uint16_t{999}, std::uint16_t{100}}) {
        auto bar = device::load_menu_bar(entries, number);
        EXPECT_FALSE(bar) << "menu bar " << number;
        // The check above lets the test go on, and the failure is read only when there is one.
        if (!bar) {
            EXPECT_FALSE(bar.failure().message.empty());
        }
    }
}

} // namespace
} // namespace tapdock::testing
