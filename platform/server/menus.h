// The menus of the device's menu bars: each menu a list of items, an item with a command, a
// label, its MF_ flags and perhaps a submenu. A menu lives until the menu bar that made it goes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device::server {

using MenuHandle = std::uint64_t;

struct MenuItem {
    std::uint32_t id = 0;
    std::u16string text;
    std::uint32_t flags = 0;
    std::optional<MenuHandle> submenu;
};

struct Menu {
    std::vector<MenuItem> items;
};

// The menus of every menu bar, by handle; a menu goes with its submenus.
struct MenuTable {
    std::map<MenuHandle, Menu> by_handle;
    MenuHandle next_menu = 0x7000'0000;

    void forget_menu(MenuHandle handle) {
        auto menu = by_handle.find(handle);
        if (menu == by_handle.end()) {
            return;
        }
        std::vector<MenuHandle> submenus;
        for (const auto& item : menu->second.items) {
            if (item.submenu) {
                submenus.push_back(*item.submenu);
            }
        }
        by_handle.erase(menu);
        for (MenuHandle submenu : submenus) {
            forget_menu(submenu);
        }
    }
};

} // namespace device::server
