/*
 * Turns the binary menu and menu-bar resources of a module into the templates that describe a
 * soft-key menu bar. load_menu_bar finds the menu-bar data first, then the menu it names, which
 * parse_menu decodes by walking nested items recursively. The buttons come last, because each
 * popup index is checked against the decoded menu. The first missing or malformed piece ends the
 * work with a failure, so no partly filled bar is returned.
 */
#include "menu_resources.h"

#include "byte_reader.h"

#include "../include/device_constants.h"

namespace device {

namespace {

constexpr std::uint16_t menu_type = 4;    // RT_MENU
constexpr std::uint16_t rcdata_type = 10; // RT_RCDATA
constexpr std::uint16_t no_popup = 0xFFFF;
constexpr std::size_t words_per_button = 7;
constexpr std::uint16_t maximum_buttons = 16;
// The top level is depth 0, so popups may nest eight levels below it; a ninth makes the menu
// malformed. This bounds the recursion whatever the bytes say.
constexpr int maximum_depth = 8;

// Items up to and including the one marked as the last of its level.
bool read_items(ByteReader& reader, std::vector<protocol::MenuItemTemplate>& items, int depth) {
    if (depth > maximum_depth) {
        return false;
    }
    for (;;) {
        auto flags = reader.number<std::uint16_t>();
        if (!flags) {
            return false;
        }
        protocol::MenuItemTemplate item;
        // The end mark only steers the reading and is not stored. MF_POPUP is put back below for
        // popups, since load_menu_bar looks for it.
        item.flags = *flags & ~(MF_END | MF_POPUP);
        if (*flags & MF_POPUP) {
            auto text = reader.text();
            if (!text) {
                return false;
            }
            item.text = std::move(*text);
            item.flags |= MF_POPUP;
            // A popup has no id: its own items follow its text directly, and the nested call
            // consumes them up to their end mark. Reading then goes on at this level.
            if (!read_items(reader, item.items, depth + 1)) {
                return false;
            }
        } else {
            auto id = reader.number<std::uint16_t>();
            auto text = id ? reader.text() : std::nullopt;
            if (!text) {
                return false;
            }
            item.id = *id;
            item.text = std::move(*text);
        }
        items.push_back(std::move(item));
        // This tests the item's own flags, read before any nested items, so the end of a popup's
        // list does not end the level that holds the popup.
        if (*flags & MF_END) {
            return true;
        }
    }
}

Failure malformed(const std::string& what) {
    return Failure{ERROR_BAD_FORMAT, what};
}

} // namespace

std::optional<std::vector<protocol::MenuItemTemplate>>
parse_menu(std::span<const std::byte> bytes) {
    ByteReader reader(bytes);
    auto version = reader.number<std::uint16_t>();
    auto header_size = reader.number<std::uint16_t>();
    if (!header_size || *version != 0 || !reader.skip(*header_size)) {
        return std::nullopt;
    }
    std::vector<protocol::MenuItemTemplate> items;
    // A header with nothing after it is a valid menu without items, not a malformed one.
    if (reader.remaining() == 0) {
        return items;
    }
    if (!read_items(reader, items, 0)) {
        return std::nullopt;
    }
    return items;
}

Result<MenuBarResources> load_menu_bar(const std::vector<ResourceEntry>& entries,
                                       std::uint16_t number) {
    const ResourceEntry* data =
        find_resource(entries, ResourceName{rcdata_type}, ResourceName{number});
    if (data == nullptr) {
        return Failure{ERROR_RESOURCE_NAME_NOT_FOUND, "no menu-bar data " + std::to_string(number)};
    }
    ByteReader reader(data->data);
    auto menu_number = reader.number<std::uint16_t>();
    auto count = reader.number<std::uint16_t>();
    // Three buttons need 3 * 7 * 2 = 42 bytes. Checking them all here is what lets the loop below
    // take each word without testing for a missing one.
    if (!count || *count > maximum_buttons || reader.remaining() < *count * words_per_button * 2) {
        return malformed("the menu-bar data is malformed");
    }
    MenuBarResources bar;
    // Menu number 0 means no menu. The item list then stays empty, and a button that names a popup
    // fails below.
    if (*menu_number != 0) {
        const ResourceEntry* menu =
            find_resource(entries, ResourceName{menu_type}, ResourceName{*menu_number});
        if (menu == nullptr) {
            return Failure{ERROR_RESOURCE_NAME_NOT_FOUND,
                           "no menu " + std::to_string(*menu_number)};
        }
        auto items = parse_menu(menu->data);
        if (!items) {
            return malformed("menu " + std::to_string(*menu_number) + " is malformed");
        }
        bar.menu = std::move(*items);
    }
    for (std::uint16_t index = 0; index < *count; ++index) {
        std::uint16_t words[words_per_button] = {};
        for (auto& word : words) {
            word = *reader.number<std::uint16_t>();
        }
        protocol::SoftKeyTemplate key;
        key.command = words[1];
        key.state = static_cast<std::uint8_t>(words[2]);
        key.style = static_cast<std::uint8_t>(words[3]);
        if (words[4] != 0) {
            // An empty string in the table counts as missing here too, because
            // find_resource_string returns nothing for it. A button without a label must use
            // string number 0.
            auto label = find_resource_string(entries, words[4]);
            if (!label) {
                return Failure{ERROR_RESOURCE_NAME_NOT_FOUND,
                               "no string " + std::to_string(words[4]) + " for a soft key"};
            }
            key.label = std::move(*label);
        }
        if (words[6] != no_popup) {
            // The index counts every top-level item, not just popups: in a menu of a command
            // followed by a popup, 1 is accepted and 0 is refused.
            if (words[6] >= bar.menu.size() || (bar.menu[words[6]].flags & MF_POPUP) == 0) {
                return malformed("a soft key names popup " + std::to_string(words[6]) +
                                 ", which the menu does not have");
            }
            key.popup_index = words[6];
        }
        bar.soft_keys.push_back(std::move(key));
    }
    return bar;
}

} // namespace device
