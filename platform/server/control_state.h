// What the server keeps of dialogs, built-in controls, scroll bars, menus and menu bars beside
// their windows. Each map is keyed by the window (or menu) it belongs to; an entry goes when its
// window is destroyed.
#pragma once

#include "procedures.h"

#include "../protocol/protocol.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace device::server {

using MenuHandle = std::uint64_t;
using FontHandle = std::uint64_t;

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
    FontHandle font = 0; // the template's font, for a template with DS_SETFONT
};

struct ButtonState {
    std::uint32_t check = 0; // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pressed = false;    // the stylus went down on it and has not come up
};

// Default text limit of an edit control until EM_LIMITTEXT changes it.
inline constexpr std::uint32_t default_edit_limit = 0x7FFF;

struct EditState {
    std::uint32_t limit = default_edit_limit;
    // The selection, in characters; the caret is at selection_end. Both stay within the text.
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
};

struct ScrollBarState {
    protocol::ScrollInfo info;
    bool visible = false;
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
};

struct ControlStates {
    std::map<std::uint64_t, DialogState> dialogs;
    std::map<std::uint64_t, ButtonState> buttons;
    std::map<std::uint64_t, EditState> edits;
    std::map<std::uint64_t, ScrollBarState> scroll_bars;
    std::map<std::uint64_t, MenuBarState> menu_bars;
    std::map<std::uint64_t, PopupState> popups;
    std::map<std::uint64_t, TaskbarButtonState> taskbar_buttons;
    std::map<MenuHandle, Menu> menus;
    MenuHandle next_menu = 0x7000'0000;
    // The device draws nothing: a dialog's font is only a handle, one for each face and size.
    std::map<std::pair<std::u16string, std::uint16_t>, FontHandle> fonts;
    FontHandle next_font = 0x7800'0000;

    FontHandle font(const std::u16string& face, std::uint16_t point_size) {
        auto [entry, added] = fonts.try_emplace({face, point_size}, next_font);
        if (added) {
            ++next_font;
        }
        return entry->second;
    }

    // A window has gone: everything kept for it goes too.
    void forget(std::uint64_t window) {
        dialogs.erase(window);
        buttons.erase(window);
        edits.erase(window);
        scroll_bars.erase(window);
        popups.erase(window);
        taskbar_buttons.erase(window);
        if (auto bar = menu_bars.find(window); bar != menu_bars.end()) {
            if (bar->second.menu) {
                forget_menu(*bar->second.menu);
            }
            menu_bars.erase(bar);
        }
    }

    void forget_menu(MenuHandle handle) {
        auto menu = menus.find(handle);
        if (menu == menus.end()) {
            return;
        }
        std::vector<MenuHandle> submenus;
        for (const auto& item : menu->second.items) {
            if (item.submenu) {
                submenus.push_back(*item.submenu);
            }
        }
        menus.erase(menu);
        for (MenuHandle submenu : submenus) {
            forget_menu(submenu);
        }
    }
};

} // namespace device::server
