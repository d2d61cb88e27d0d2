// The message numbers, styles and notification codes that the platform's own windows send and
// answer, as the device defines them.
#pragma once

#include <cstdint>

namespace device::server::messages {

// The values are those of the matching Windows messages (create is WM_CREATE). Programs compare
// against the same numbers, so they can't be renumbered.
constexpr std::uint32_t create = 0x0001;
constexpr std::uint32_t destroy = 0x0002;
constexpr std::uint32_t move = 0x0003;
constexpr std::uint32_t size = 0x0005;
constexpr std::uint32_t activate = 0x0006;
constexpr std::uint32_t set_focus = 0x0007;
constexpr std::uint32_t kill_focus = 0x0008;
constexpr std::uint32_t enable = 0x000A;
constexpr std::uint32_t set_text = 0x000C;
constexpr std::uint32_t get_text = 0x000D;
constexpr std::uint32_t get_text_length = 0x000E;
constexpr std::uint32_t close = 0x0010;
constexpr std::uint32_t quit = 0x0012;
constexpr std::uint32_t key_down = 0x0100;
constexpr std::uint32_t key_up = 0x0101;
constexpr std::uint32_t character = 0x0102;
constexpr std::uint32_t init_dialog = 0x0110;
constexpr std::uint32_t command = 0x0111;
constexpr std::uint32_t init_menu_popup = 0x0117;
constexpr std::uint32_t mouse_move = 0x0200;
constexpr std::uint32_t button_down = 0x0201;
constexpr std::uint32_t button_up = 0x0202;
constexpr std::uint32_t hot_key = 0x0312;

// Messages understood by one control class: the EM_ messages of edit controls, then the BM_
// messages of buttons.
constexpr std::uint32_t edit_get_selection = 0x00B0;
constexpr std::uint32_t edit_set_selection = 0x00B1;
constexpr std::uint32_t edit_limit_text = 0x00C5;
constexpr std::uint32_t edit_get_limit_text = 0x00D5;
constexpr std::uint32_t button_get_check = 0x00F0;
constexpr std::uint32_t button_set_check = 0x00F1;
constexpr std::uint32_t button_click = 0x00F5;

// WM_USER, where the numbers private to a window class begin. The same number can mean something
// else to another class, so the menu bar messages (1425 to 1427) make sense only for a menu bar.
constexpr std::uint32_t user = 0x0400;
constexpr std::uint32_t menu_bar_get_submenu = user + 401;  // SHCMBM_GETSUBMENU
constexpr std::uint32_t menu_bar_get_menu = user + 402;     // SHCMBM_GETMENU
constexpr std::uint32_t menu_bar_override_key = user + 403; // SHCMBM_OVERRIDEKEY

} // namespace device::server::messages

namespace device::server::styles {

constexpr std::uint32_t popup = 0x80000000u;
constexpr std::uint32_t child = 0x40000000u;
constexpr std::uint32_t visible = 0x10000000u;
constexpr std::uint32_t disabled = 0x08000000u;
constexpr std::uint32_t group = 0x00020000u;
constexpr std::uint32_t tab_stop = 0x00010000u;
// A bit of the extended style, not of the style: there 0x8 would fall inside button_kind_mask.
constexpr std::uint32_t ex_topmost = 0x00000008u;

// A button's kind is a number in the low four bits, not a set of flags: mask first, then compare.
// 0x50010003 masked gives 3, auto_check_box; testing single bits would confuse auto_radio_button
// (9) with default_push_button (1).
constexpr std::uint32_t button_kind_mask = 0x0000000Fu;
constexpr std::uint32_t push_button = 0x0;
constexpr std::uint32_t default_push_button = 0x1;
constexpr std::uint32_t check_box = 0x2;
constexpr std::uint32_t auto_check_box = 0x3;
constexpr std::uint32_t radio_button = 0x4;
constexpr std::uint32_t three_state = 0x5;
constexpr std::uint32_t auto_three_state = 0x6;
constexpr std::uint32_t group_box = 0x7;
constexpr std::uint32_t auto_radio_button = 0x9;

// These bits have this meaning only on an edit control; each class defines the low 16 style bits
// for itself.
constexpr std::uint32_t edit_number = 0x2000u;
constexpr std::uint32_t edit_read_only = 0x0800u;

} // namespace device::server::styles

namespace device::server::notifications {

// A notification travels in the high word of WM_COMMAND's wParam, with the control's id in the low
// word: edit_change from control 5 is 0x03000005. A click is 0, so its wParam is the bare id.
constexpr std::uint32_t button_clicked = 0;      // BN_CLICKED
constexpr std::uint32_t edit_set_focus = 0x0100; // EN_SETFOCUS
constexpr std::uint32_t edit_kill_focus = 0x0200;
constexpr std::uint32_t edit_change = 0x0300;
constexpr std::uint32_t edit_max_text = 0x0501;

} // namespace device::server::notifications

namespace device::server::keys {

constexpr std::uint32_t back_space = 0x08; // VK_BACK, and the character it types
constexpr std::uint32_t enter = 0x0D;
constexpr std::uint32_t escape = 0x1B; // VK_TBACK: the device's Back key
constexpr std::uint32_t up = 0x26;
constexpr std::uint32_t down = 0x28;
constexpr std::uint32_t soft_key_1 = 0x70;
constexpr std::uint32_t soft_key_2 = 0x71;

// Flags that can be combined, unlike the key codes above.
constexpr std::uint32_t menu_bar_no_default = 0x1; // SHMBOF_NODEFAULT
constexpr std::uint32_t menu_bar_notify = 0x2;     // SHMBOF_NOTIFY

} // namespace device::server::keys

namespace device::server {

constexpr std::uint32_t command_ok = 1;     // IDOK
constexpr std::uint32_t command_cancel = 2; // IDCANCEL

// Upper bits are cut from both halves, so -1 cast to unsigned becomes 0xFFFF, and a reader must
// sign-extend each half to get it back. The result itself is never negative: low 5 and high 0xFFFF
// give 0xFFFF0005, widened with zeros.
constexpr std::int64_t pack_words(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int64_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}

} // namespace device::server
