// The checks by kind, and where a recording keeps its golden pictures.
#include "expect.h"

#include "checks.h"

#include <algorithm>
#include <cctype>

namespace devsim {

namespace fs = std::filesystem;

// Each kind's failure text goes back to the caller unchanged.
CheckFailure run_check(const fs::path& root, const Arguments& arguments, const CheckPlace& place) {
    const std::string& what = arguments.text("WHAT");
    const auto& words = arguments.words("SUBJECT");
    if (what == "window") {
        return check_window(root, words);
    }
    if (what == "control") {
        return check_control(root, words);
    }
    if (what == "file") {
        return check_file(root, words, arguments);
    }
    if (what == "log") {
        return check_log(root, words, place.log_after);
    }
    // No test for "screen": any word that is none of the four above lands here. The command
    // table's choices for WHAT keep other words out.
    return check_screen(root, words, arguments, place);
}

// Only the last extension goes: tests/login.v2.txt gives tests/login.v2.screens.
fs::path golden_folder_of(const fs::path& recording) {
    return recording.parent_path() / (recording.stem().string() + ".screens");
}

// ".png" is appended, not put in place of an extension, so the name "v1.2" gives v1.2.png.
fs::path golden_picture(const fs::path& folder, const DisplayProfile& profile,
                        const std::string& name) {
    return folder / (profile.name + (profile.landscape ? "-landscape" : "")) / (name + ".png");
}

bool is_screen_name(const std::string& name) {
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char character) {
               // The cast is needed because std::isalnum is undefined for a negative char.
               return std::isalnum(static_cast<unsigned char>(character)) || character == '.' ||
                      character == '-' || character == '_';
           });
}

} // namespace devsim
