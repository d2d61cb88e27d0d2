// Each kind of `expect`, given the words after its kind. Each says what differs, or nothing.
#pragma once

#include "expect.h"

#include <string>
#include <vector>

namespace devsim {

using CheckWords = std::vector<std::string>;

// expect window TEXT-OR-CLASS: a visible top-level window with that text or class, or a message
// box with that caption.
CheckFailure check_window(const std::filesystem::path& root, const CheckWords& words);
// expect control WINDOW ID FIELD VALUE: a field (text, checked, selection, enabled) of the
// control with that id in the top-level window with that text.
CheckFailure check_control(const std::filesystem::path& root, const CheckWords& words);
// expect file DEVICE-PATH --text T | --sha256 H | --missing.
CheckFailure check_file(const std::filesystem::path& root, const CheckWords& words,
                        const Arguments& arguments);
// expect log EVENT FIELD=VALUE...: an entry of that event, after `after`, with those fields.
CheckFailure check_log(const std::filesystem::path& root, const CheckWords& words,
                       std::uint64_t after);
// expect screen NAME [--tolerance N]: the screen against its golden picture.
CheckFailure check_screen(const std::filesystem::path& root, const CheckWords& words,
                          const Arguments& arguments, const CheckPlace& place);

} // namespace devsim
