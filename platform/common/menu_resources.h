// The resources a soft-key menu bar is built from: a MENU resource, the menu-bar data (an
// RCDATA resource of 16-bit words) and the module's string table.
//
// The menu-bar data: the number of the menu, the number of buttons, then seven words a button:
// image index, command, state, style, the string number of its label, 0, and the index of the
// menu's top-level popup that the button opens (0xFFFF: none).
#pragma once

#include "resource_file.h"
#include "result.h"

#include "../protocol/protocol.h"

#include <optional>
#include <span>
#include <vector>

namespace device {

// A MENU resource's items; nothing when the bytes are not one (MENUEX is not read).
std::optional<std::vector<protocol::MenuItemTemplate>> parse_menu(std::span<const std::byte> bytes);

struct MenuBarResources {
    std::vector<protocol::MenuItemTemplate> menu;
    std::vector<protocol::SoftKeyTemplate> soft_keys;
};

// The menu bar resource `number` of a module describes; fails when a resource is missing or
// malformed.
Result<MenuBarResources> load_menu_bar(const std::vector<ResourceEntry>& entries,
                                       std::uint16_t number);

} // namespace device
