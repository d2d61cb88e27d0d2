#include "font_files.h"

#include "../../../platform/include/device_constants.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>
#include <string>

namespace devsim::screen {

namespace {

struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;
struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
// A configuration of our own, let go after the look-up, rather than the library's default one,
// which it keeps for the rest of the process.
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

// The file fontconfig gives for DejaVu Sans of that weight, when it is DejaVu Sans: fontconfig
// answers every request with its nearest font, which may be another family.
std::optional<std::filesystem::path> fontconfig_file(FcConfig* config, int weight) {
    Pattern wanted(FcPatternCreate());
    if (config == nullptr || !wanted) {
        return std::nullopt;
    }
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(wanted.get(), FC_WEIGHT, weight);
    FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config, wanted.get(), &result));
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(found.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(family)) != "DejaVu Sans") {
        return std::nullopt;
    }
    return std::filesystem::path(reinterpret_cast<const char*>(file));
}

std::optional<std::filesystem::path> font_file(FcConfig* config, int weight,
                                               const char* debian_path) {
    if (auto file = fontconfig_file(config, weight)) {
        return file;
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(debian_path, error)) {
        return std::filesystem::path(debian_path);
    }
    return std::nullopt;
}

device::Result<FontFiles> look_up_font_files() {
    Config config(FcInitLoadConfigAndFonts());
    auto regular = font_file(config.get(), FC_WEIGHT_REGULAR,
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto bold = font_file(config.get(), FC_WEIGHT_BOLD,
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (!regular || !bold) {
        return device::Failure{ERROR_FILE_NOT_FOUND,
                               "the screen is drawn with DejaVu Sans, which is not installed "
                               "(Debian package fonts-dejavu-core)"};
    }
    return FontFiles{*regular, *bold};
}

} // namespace

device::Result<FontFiles> find_font_files() {
    // Looked up once a process: loading fontconfig's configuration costs more than drawing a
    // picture, and the live view draws one for every change of the screen.
    static const device::Result<FontFiles> found = look_up_font_files();
    return found;
}

} // namespace devsim::screen
