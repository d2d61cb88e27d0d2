// The install manifest of a package, "_setup.xml": its Install characteristic (the application's
// name, the install folder, the setup library) and its file operations (folders to make, files
// to extract from the package, shortcuts to make). A manifest that names a file outside the
// install folder, a shortcut outside the Start menu's and StartUp's folders or to a file outside
// the install folder, an operation the installer does not carry out, or counts its files or
// shortcuts wrong is refused whole.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace device::installer {

inline constexpr const char* manifest_name = "_setup.xml";
// A manifest larger than this is no manifest.
inline constexpr std::size_t maximum_manifest_size = 1u << 20;

struct ManifestFile {
    std::u16string target; // its device path, inside the install folder
    std::string source;    // its name in the package
};

// A shortcut file the installation makes in a folder of the Start menu or StartUp, to a file of
// the install folder.
struct ManifestShortcut {
    std::u16string path;   // its device path, NAME.lnk
    std::u16string target; // a device path inside the install folder
};

struct InstallManifest {
    std::u16string application;    // the name it is installed and removed under
    std::u16string install_folder; // a device path, "\Program Files\Tapdock"
    // The install folder as the setup library is given it: with the trailing backslash the
    // manifest may spell it with.
    std::u16string install_folder_argument;
    std::string setup_library;           // its name in the package; empty for none
    std::vector<std::u16string> folders; // made before the files, the install folder first
    std::vector<ManifestFile> files;
    std::vector<ManifestShortcut> shortcuts;
};

Result<InstallManifest> read_install_manifest(std::string_view xml);

// The device folder a %CEn% name stands for ("%CE1%" is "\Program Files"), or empty.
std::u16string_view device_folder_of(std::u16string_view name);

} // namespace device::installer
