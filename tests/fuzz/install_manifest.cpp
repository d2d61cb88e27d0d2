// The installer's manifest reader: any bytes as "_setup.xml". A manifest it accepts never names
// a folder or file outside its install folder, nor a path that leaves a folder.
#include "programs/installer/install_manifest.h"

#include "common/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool stays_inside(std::u16string_view path, std::u16string_view folder) {
    if (path.size() < folder.size() ||
        !device::equal_ignoring_case(path.substr(0, folder.size()), folder) ||
        (path.size() > folder.size() && path[folder.size()] != u'\\')) {
        return false;
    }
    return path.find(u"\\..\\") == std::u16string_view::npos && !path.ends_with(u"\\..") &&
           path.find(u"\\.\\") == std::u16string_view::npos && path.find(u'/') == path.npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto manifest = device::installer::read_install_manifest(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!manifest) {
        return 0;
    }
    const auto& folder = manifest->install_folder;
    if (!folder.starts_with(u"\\") || !stays_inside(folder, folder) || manifest->files.empty()) {
        std::abort();
    }
    for (const auto& made : manifest->folders) {
        if (!stays_inside(made, folder)) {
            std::abort();
        }
    }
    for (const auto& file : manifest->files) {
        if (!stays_inside(file.target, folder) || file.target.size() == folder.size() ||
            file.source.empty()) {
            std::abort();
        }
    }
    return 0;
}
