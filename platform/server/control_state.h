// The state each built-in control keeps on its window (Window::control, reached through
// state_of), and the device's menus, which live until the menu bar that made them goes.
#pragma once

#include "procedures.h"

#include "../protocol/protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace device::server {

using MenuHandle = std::uint64_t;

struct DialogState {
    ProcedureId procedure = 0; // the program's dialog procedure
    pid_t pid = 0;
    std::uint64_t owner = 0;
    bool disabled_owner = false; // the dialog disabled its owner and enables it again at the end
    std::optional<std::int64_t> result; // set by EndDialog
    std::int64_t message_result = 0;    // DWL_MSGRESULT
    std::int64_t user_data = 0;         // DWL_USER
    bool done_button = false;           // SHIDIF_DONEBUTTON
    std::uint64_t previous_foreground = 0;
};

// The stylus went down on a control and has not come up yet: the stylus-up on it then acts.
struct PressState {
    bool pressed = false;
};

struct ButtonState {
    std::uint32_t check = 0; // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pressed = false;
};

// Default text limit of an edit control until EM_LIMITTEXT changes it.
inline constexpr std::uint32_t default_edit_limit = 0x7FFF;

struct EditState {
    std::uint32_t limit = default_edit_limit;
    // The selection, in characters; the caret is at selection_end. Both stay within the text.
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
};

struct MenuItem {
    std::uint32_t id = 0;
    std::u16string text;
    std::uint32_t flags = 0;
    std::optional<MenuHandle> submenu;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct SoftKey {
    std::u16string label;
    std::uint32_t command = 0;
    std::uint8_t state = 0;
    std::uint8_t style = 0;
    std::optional<MenuHandle> popup;
    std::uint16_t popup_index = 0;
    std::uint64_t window = 0; // its button on the bar
};

struct MenuBarState {
    std::uint64_t owner = 0;
    std::optional<MenuHandle> menu;
    std::vector<SoftKey> soft_keys;
    // SHCMBM_OVERRIDEKEY for the Back key: SHMBOF_NODEFAULT and SHMBOF_NOTIFY as set now.
    std::uint32_t back_key_flags = 0;
    std::uint64_t open_popup = 0;
};

struct PopupState {
    std::uint64_t bar = 0;
    std::uint64_t owner = 0;
    MenuHandle menu = 0;
};

// The button at the taskbar's right end for a dialog: "ok" (IDOK) or the close button (WM_CLOSE).
struct TaskbarButtonState {
    std::uint64_t dialog = 0;
    bool pressed = false;
};

// What the server keeps of an open message box besides its window.
struct MessageBoxState {
    std::u16string caption;
    std::uint32_t style = 0;
    std::uint64_t owner = 0;
    std::optional<std::int32_t> answer;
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
