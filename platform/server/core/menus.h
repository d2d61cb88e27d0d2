// The device's menus: each a list of items, an item with a command, a label, its MF_ flags and
// perhaps a submenu. A menu bar's menus live until the bar goes; a menu loaded with LoadMenuW
// until DestroyMenu or the end of the process that loaded it.
#pragma once

#include "../../common/result.h"
#include "../../protocol/protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace device::server {

using MenuHandle = std::uint64_t;

struct MenuItem {
    std::uint32_t id = 0;
    std::u16string text;
    std::uint32_t flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::optional<MenuHandle> submenu;
    std::uint64_t data = 0; // the program's own value (dwItemData)
};

struct Menu {
    std::vector<MenuItem> items;
    pid_t loaded_by = 0; // the process that loaded it with LoadMenuW; 0 for a menu bar's
};

// A separator: marked so, or, as a menu resource writes it, an item without command or text.
bool is_separator(const MenuItem& item);
// An item the user can choose: no separator, neither grayed nor disabled, no popup of its own.
bool is_selectable(const MenuItem& item);

// What one process's menus may hold, so that the server's memory stays bounded: menus nest at
// most this deep, a menu and its submenus hold at most so many items, a label so many
// characters, and a process loads at most so many menus at a time.
inline constexpr int maximum_menu_depth = 8;
inline constexpr std::size_t maximum_menu_items = 1024;
inline constexpr std::size_t maximum_label_length = 1024;
inline constexpr std::size_t maximum_loaded_menus = 64;

// The menus of every menu bar and program, by handle; a menu goes with its submenus.
struct MenuTable {
    std::map<MenuHandle, Menu> by_handle;
    MenuHandle next_menu = 0x7000'0000;
    std::uint64_t open_popup = 0; // the window of the one popup open now, or 0

    // Stores a menu and its submenus; fails when it goes beyond the limits above.
    Result<MenuHandle> store(const std::vector<protocol::MenuItemTemplate>& items,
                             pid_t loaded_by = 0);
    void forget_menu(MenuHandle handle);
    // The menus a process loaded, when it ends.
    void forget_menus_of(pid_t pid);
    const Menu* find(MenuHandle handle) const;

  private:
    std::map<pid_t, std::size_t> loaded_menus_; // by process, the menus it loaded and has
};

// GetSubMenu, GetMenuItemInfoW, SetMenuItemInfoW, CheckMenuItem, EnableMenuItem and DestroyMenu,
// answered as desktop Win32 answers them.
protocol::MenuRequest::Reply apply_menu_request(MenuTable& menus,
                                                const protocol::MenuRequest& request);

} // namespace device::server
