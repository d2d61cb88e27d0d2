// The requests a device program makes for its menus: a menu bar from its menu and soft keys, a
// menu loaded from its module, and one operation on a menu's item.
#pragma once

#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::protocol {

// A menu and a menu bar travel already parsed: the client has the module's bytes.

// An item of a menu: a command, a separator (no text, id 0) or a popup of its own items.
struct MenuItemTemplate {
    std::uint32_t id = 0;
    std::u16string text;
    std::uint32_t flags = 0; // MF_ flags as the menu resource gives them
    std::vector<MenuItemTemplate> items;
    DEVICE_FIELDS(id, text, flags, items)
};

// One soft key of a menu bar; popup_index names the menu's top-level popup it opens.
struct SoftKeyTemplate {
    std::u16string label;
    std::uint32_t command = 0;
    std::uint8_t state = 0;
    std::uint8_t style = 0;
    std::optional<std::uint16_t> popup_index;
    DEVICE_FIELDS(label, command, state, style, popup_index)
};

// SHCreateMenuBar, from the menu, the menu-bar data and the strings of the caller's module.
struct CreateMenuBarRequest {
    std::uint64_t owner = 0;
    std::uint32_t flags = 0;
    std::vector<MenuItemTemplate> menu; // the menu's top-level items
    std::vector<SoftKeyTemplate> soft_keys;
    DEVICE_FIELDS(owner, flags, menu, soft_keys)
    struct Reply {
        std::uint64_t bar = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(bar, error)
    };
};

// A menu item as GetMenuItemInfoW and SetMenuItemInfoW carry it, MENUITEMINFOW without its
// pointers; `mask` (MIIM_ flags) says which fields are given or wanted.
struct MenuItemInfo {
    std::uint32_t mask = 0;
    std::uint32_t type = 0;  // MFT_ flags
    std::uint32_t state = 0; // MFS_ flags
    std::uint32_t id = 0;
    std::uint64_t submenu = 0;
    std::uint64_t data = 0; // dwItemData
    std::u16string text;
    DEVICE_FIELDS(mask, type, state, id, submenu, data, text)
};

// LoadMenuW: a menu the caller read from its module, kept until DestroyMenu or the caller's end.
struct LoadMenuRequest {
    std::vector<MenuItemTemplate> items;
    DEVICE_FIELDS(items)
    struct Reply {
        std::uint64_t menu = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(menu, error)
    };
};

enum class MenuOperation : std::uint8_t {
    SubMenu = 1,    // GetSubMenu: the popup at a position
    GetItem = 2,    // GetMenuItemInfoW, GetMenuStringW
    SetItem = 3,    // SetMenuItemInfoW
    CheckItem = 4,  // CheckMenuItem
    EnableItem = 5, // EnableMenuItem
    Destroy = 6     // DestroyMenu
};
DEVICE_ENUM_BOUNDS(MenuOperation, SubMenu, Destroy)

// One operation on a menu's item, found by command (searching submenus too) or by position.
struct MenuRequest {
    std::uint64_t menu = 0;
    MenuOperation operation = MenuOperation::GetItem;
    std::uint32_t item = 0;
    bool by_position = false;
    std::uint32_t flags = 0; // CheckItem, EnableItem: the MF_ state to give the item
    MenuItemInfo info;       // SetItem: the fields its mask names
    DEVICE_FIELDS(menu, operation, item, by_position, flags, info)
    struct Reply {
        std::int64_t result = 0; // the call's own result
        MenuItemInfo info;       // GetItem: every field of the item
        std::uint32_t error = 0;
        DEVICE_FIELDS(result, info, error)
    };
};

} // namespace device::protocol
