// The shortcuts of the shell's folders: the Start menu's programs and the StartUp folder's.
#pragma once

#include "common/shortcut_file.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::u16string_view start_menu_folder = u"\\Windows\\Start Menu";
inline constexpr std::u16string_view programs_folder = u"\\Windows\\Start Menu\\Programs";
inline constexpr std::u16string_view startup_folder = u"\\Windows\\StartUp";

struct ProgramShortcut {
    std::u16string name; // the file's name without ".lnk"
    device::Shortcut shortcut;
};

// The shortcut files of the folders, by name in the device's sorted order; a file that holds no
// shortcut is left out.
std::vector<ProgramShortcut> shortcuts_in(std::initializer_list<std::u16string_view> folders);
// Starts the shortcut's program, logged as "shortcut-started"; false when it cannot start.
bool start_shortcut(const ProgramShortcut& program);
