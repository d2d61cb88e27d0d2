// The device's shortcut files (NAME.lnk): one line "NN#TARGET PARAMETERS", where NN counts the
// characters after the "#" and TARGET is a device path, quoted when it holds blanks. A file is
// UTF-16 (little-endian, with or without its byte order mark) or ANSI, which on this device is
// UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace device {

// A shortcut file is small: anything larger is no shortcut.
inline constexpr std::size_t maximum_shortcut_size = 4096;

struct Shortcut {
    std::u16string target;
    std::u16string parameters; // empty for none
};

// The shortcut a file's bytes hold, or nothing when they hold none.
std::optional<Shortcut> read_shortcut(std::string_view bytes);
// The bytes of a shortcut file to `target`, written as ANSI.
std::string write_shortcut(const Shortcut& shortcut);

} // namespace device
