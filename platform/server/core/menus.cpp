/*
 * Keeps menu trees in a flat table by handle and answers requests that read, change or destroy
 * them. A template is checked whole against the limits before any of it is stored; then each level
 * gets its own handle, and parent items name their submenus by handle. A request first finds its
 * menu, then the item, which goes to the helper for the operation. Requests cannot attach a
 * submenu, so a tree never grows deeper than it was stored, and removing a menu takes its submenus
 * along.
 */
#include "menus.h"

#include "../../include/device_constants.h"

namespace device::server {

namespace {

constexpr std::uint32_t state_flags = MF_GRAYED | MF_DISABLED | MF_CHECKED;
// Differs from 0, which is a valid earlier state: an item neither checked nor grayed.
constexpr std::int64_t missing_item = -1;

// Whether a template stays within the depth, item and label limits; `items_left` counts down.
bool within_limits(const std::vector<protocol::MenuItemTemplate>& items, int depth,
                   std::size_t& items_left) {
    // The count is shared by the whole tree and compared before the subtraction, so it cannot wrap
    // below zero. A top menu of 1000 items leaves 24 of 1024, and a submenu of 30 is then refused.
    if (depth > maximum_menu_depth || items.size() > items_left) {
        return false;
    }
    items_left -= items.size();
    for (const auto& item : items) {
        if (item.text.size() > maximum_label_length ||
            (!item.items.empty() && !within_limits(item.items, depth + 1, items_left))) {
            return false;
        }
    }
    return true;
}

MenuHandle store_nested(MenuTable& menus, const std::vector<protocol::MenuItemTemplate>& items,
                        pid_t loaded_by) {
    // The handle is taken before the recursion, so a parent has a lower number than its submenus:
    // 0x70000000 for the first menu stored, 0x70000001 for its first submenu.
    MenuHandle handle = menus.next_menu++;
    Menu menu;
    menu.loaded_by = loaded_by;
    for (const auto& item : items) {
        MenuItem stored{item.id, item.text, item.flags, std::nullopt, 0};
        if (!item.items.empty()) {
            // A submenu goes with its parent, not with the process on its own.
            stored.submenu = store_nested(menus, item.items, 0);
        }
        menu.items.push_back(std::move(stored));
    }
    menus.by_handle[handle] = std::move(menu);
    return handle;
}

// The item by position in this menu, or by command here and then in the submenus, depth first.
// Menus nest at most maximum_menu_depth deep, which bounds the search.
MenuItem* find_item(MenuTable& menus, MenuHandle handle, std::uint32_t item, bool by_position,
                    int depth = 0) {
    auto menu = menus.by_handle.find(handle);
    if (menu == menus.by_handle.end() || depth > maximum_menu_depth) {
        return nullptr;
    }
    auto& items = menu->second.items;
    if (by_position) {
        return item < items.size() ? &items[item] : nullptr;
    }
    for (auto& candidate : items) {
        // An item that opens a submenu is never matched by its own id; only its contents are
        // searched. When ids repeat, the first in depth-first order wins.
        if (!candidate.submenu && candidate.id == item) {
            return &candidate;
        }
        if (candidate.submenu) {
            if (MenuItem* found = find_item(menus, *candidate.submenu, item, false, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

protocol::MenuItemInfo info_of(const MenuItem& item) {
    protocol::MenuItemInfo info;
    info.mask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    info.type = is_separator(item) ? MFT_SEPARATOR : MFT_STRING;
    // A separator reads as grayed and disabled, as on desktop Win32: it can never be chosen.
    info.state = (item.flags & state_flags) | (is_separator(item) ? MF_GRAYED | MF_DISABLED : 0);
    info.id = item.id;
    info.submenu = item.submenu.value_or(0);
    info.data = item.data;
    info.text = is_separator(item) ? u"" : item.text;
    return info;
}

// SetMenuItemInfoW's fields by its mask. A submenu cannot be given or taken here: the menus stay
// a tree of bounded depth.
std::uint32_t set_item(MenuItem& item, const protocol::MenuItemInfo& info) {
    // Checked before the first write, so a refused request leaves the item as it was. The label
    // length counts even when the mask does not ask for the text.
    if ((info.mask & MIIM_SUBMENU) || info.text.size() > maximum_label_length) {
        return ERROR_INVALID_PARAMETER;
    }
    if (info.mask & MIIM_TYPE) {
        if (info.type & MFT_SEPARATOR) {
            item.flags |= MF_SEPARATOR;
            item.text.clear();
        } else {
            item.flags &= ~MF_SEPARATOR;
            item.text = info.text;
        }
    }
    if (info.mask & MIIM_STATE) {
        // Only the state bits are replaced; a separator mark in the same word survives.
        item.flags = (item.flags & ~state_flags) | (info.state & state_flags);
    }
    if (info.mask & MIIM_ID) {
        item.id = info.id;
    }
    if (info.mask & MIIM_DATA) {
        item.data = info.data;
    }
    return 0;
}

// CheckMenuItem and EnableMenuItem: the item takes the flags of `mask` from `flags` and the
// answer is what it had before.
std::int64_t change_state(MenuItem* item, std::uint32_t mask, std::uint32_t flags) {
    if (item == nullptr) {
        return missing_item;
    }
    // A grayed and checked item, given mask MF_CHECKED and flags 0, answers MF_CHECKED and stays
    // grayed.
    std::uint32_t previous = item->flags & mask;
    item->flags = (item->flags & ~mask) | (flags & mask);
    return previous;
}

} // namespace

bool is_separator(const MenuItem& item) {
    // An item without id and text that has a submenu is still no separator.
    return (item.flags & MF_SEPARATOR) != 0 || (item.id == 0 && item.text.empty() && !item.submenu);
}

bool is_selectable(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0 && !is_separator(item) && !item.submenu;
}

Result<MenuHandle> MenuTable::store(const std::vector<protocol::MenuItemTemplate>& items,
                                    pid_t loaded_by) {
    std::size_t items_left = maximum_menu_items;
    if (!within_limits(items, 1, items_left)) {
        return Failure{ERROR_INVALID_PARAMETER, "the menu is too large or nests too deep"};
    }
    if (loaded_by != 0) {
        // The first load of a process creates its count at 0. With 64 menus held the next is
        // refused, and a template over the limits has already returned without using up a place.
        if (loaded_menus_[loaded_by] >= maximum_loaded_menus) {
            return Failure{ERROR_NOT_ENOUGH_MEMORY, "the process has loaded too many menus"};
        }
        ++loaded_menus_[loaded_by];
    }
    return store_nested(*this, items, loaded_by);
}

void MenuTable::forget_menu(MenuHandle handle) {
    // Iterative, so that the depth of the menus costs no stack.
    std::vector<MenuHandle> pending{handle};
    while (!pending.empty()) {
        MenuHandle next = pending.back();
        pending.pop_back();
        auto menu = by_handle.find(next);
        if (menu == by_handle.end()) {
            continue;
        }
        // The submenu handles are gathered before the erase below, which destroys the items that
        // hold them.
        for (const auto& item : menu->second.items) {
            if (item.submenu) {
                pending.push_back(*item.submenu);
            }
        }
        // Submenus and menu bar menus have loaded_by 0, which is never counted, so only the top
        // menu of a loaded tree lowers the count. The entry goes at zero, so the map holds only
        // processes that still have menus.
        if (auto loaded = loaded_menus_.find(menu->second.loaded_by);
            loaded != loaded_menus_.end() && --loaded->second == 0) {
            loaded_menus_.erase(loaded);
        }
        by_handle.erase(menu);
    }
}

// The pid must not be 0: that value marks submenus and menu bar menus, which would all be removed.
void MenuTable::forget_menus_of(pid_t pid) {
    // Handles are collected first because forget_menu erases from the map this loop walks.
    std::vector<MenuHandle> loaded;
    for (const auto& [handle, menu] : by_handle) {
        if (menu.loaded_by == pid) {
            loaded.push_back(handle);
        }
    }
    for (MenuHandle handle : loaded) {
        forget_menu(handle);
    }
}

// The pointer stays good while other menus are added or removed, until this menu itself is
// forgotten.
const Menu* MenuTable::find(MenuHandle handle) const {
    auto menu = by_handle.find(handle);
    return menu != by_handle.end() ? &menu->second : nullptr;
}

protocol::MenuRequest::Reply apply_menu_request(MenuTable& menus,
                                                const protocol::MenuRequest& request) {
    using protocol::MenuOperation;
    protocol::MenuRequest::Reply reply;
    if (menus.find(request.menu) == nullptr) {
        reply.result = request.operation == MenuOperation::CheckItem ||
                               request.operation == MenuOperation::EnableItem
                           ? missing_item
                           : 0;
        reply.error = ERROR_INVALID_MENU_HANDLE;
        return reply;
    }
    // Destroy names a menu and needs no item. SubMenu always takes the item as a position,
    // whatever the request says.
    MenuItem* item =
        request.operation == MenuOperation::Destroy
            ? nullptr
            : find_item(menus, request.menu, request.item,
                        request.by_position || request.operation == MenuOperation::SubMenu);
    switch (request.operation) {
        case MenuOperation::SubMenu:
            // A submenu may have been destroyed through its own handle while the parent item still
            // names it, so the handle is looked up before it is given out.
            reply.result = item != nullptr && item->submenu && menus.find(*item->submenu)
                               ? static_cast<std::int64_t>(*item->submenu)
                               : 0;
            return reply;
        case MenuOperation::GetItem:
        case MenuOperation::SetItem:
            if (item == nullptr) {
                reply.error = ERROR_MENU_ITEM_NOT_FOUND;
                return reply;
            }
            if (request.operation == MenuOperation::GetItem) {
                reply.info = info_of(*item);
            } else {
                reply.error = set_item(*item, request.info);
            }
            reply.result = reply.error == 0 ? 1 : 0;
            return reply;
        case MenuOperation::CheckItem:
            // A missing item answers -1 here and leaves the error unset, unlike GetItem and
            // SetItem.
            reply.result = change_state(item, MF_CHECKED, request.flags);
            return reply;
        case MenuOperation::EnableItem:
            reply.result = change_state(item, MF_GRAYED | MF_DISABLED, request.flags);
            return reply;
        case MenuOperation::Destroy:
            menus.forget_menu(request.menu);
            reply.result = 1;
            return reply;
    }
    return reply;
}

} // namespace device::server
