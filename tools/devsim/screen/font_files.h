// The fonts the screen is drawn with: DejaVu Sans from Debian's fonts-dejavu-core, found through
// fontconfig, or at its Debian path when fontconfig does not know it.
#pragma once

#include "../../../platform/common/result.h"

#include <filesystem>

namespace devsim::screen {

struct FontFiles {
    std::filesystem::path regular;
    std::filesystem::path bold;
};

// The two files, or a failure that says which package to install; looked up once a process.
device::Result<FontFiles> find_font_files();

} // namespace devsim::screen
