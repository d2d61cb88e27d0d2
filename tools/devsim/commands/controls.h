// The device tool's commands for dialogs and controls: keys, typing, tapping a control by its
// id and closing a window by its text. Exit codes as in commands.h.
#pragma once

#include "../../../platform/protocol/protocol.h"

#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

int press_key(const std::filesystem::path& root, device::protocol::HardwareKey key);
int type_text(const std::filesystem::path& root, const std::string& text);
int click_control(const std::filesystem::path& root, const std::string& window_text,
                  const std::string& control_id);
// Taps (or double-taps) the item with exactly that text in a list box, after scrolling it into
// view.
int select_item(const std::filesystem::path& root, const std::string& window_text,
                const std::string& control_id, const std::string& item_text, bool double_tap);
// Taps the soft key with the first label, then the items of the popups it opens by their labels
// ("Menu", "Save").
int choose_menu(const std::filesystem::path& root, const std::vector<std::string>& labels);
int close_window(const std::filesystem::path& root, const std::string& window_text);

} // namespace devsim
