/*
 * Turns a package's manifest XML into an InstallManifest, refusing the whole manifest at the first
 * thing it does not accept. The Install characteristic is read first, wherever it stands in the
 * document, because its install folder is needed to expand and confine the paths of the file
 * operations. Folders then pass through read_folder, which hands each file entry to read_shortcut
 * or read_extract; these append to the one manifest being built. Device paths go through translate
 * before they are compared, so the checks work on expanded paths. Declared counts are compared
 * once everything has been gathered.
 */
#include "install_manifest.h"

#include "common/device_files.h"
#include "common/text.h"

#include "include/device_constants.h"
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace device::installer {

namespace {

// The device's folders by the names a manifest may give them.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 6> named_folders = {{
    {u"%CE1%", u"\\Program Files"},
    {u"%CE2%", u"\\Windows"},
    {u"%CE4%", u"\\Windows\\StartUp"},
    {u"%CE5%", u"\\My Documents"},
    {u"%CE11%", u"\\Windows\\Start Menu\\Programs"},
    {u"%CE17%", u"\\Windows\\Start Menu"},
}};

constexpr std::size_t maximum_application_name = 70;
// Applied to files and to shortcuts separately, so a manifest may hold 1000 of each.
constexpr std::size_t maximum_files = 1000;

// The message continues the sentence begun here, so callers pass a phrase that starts with a verb.
Failure refused(std::string message) {
    return Failure{ERROR_BAD_FORMAT, "the install manifest " + std::move(message)};
}

// A missing attribute reads as an empty string, which the callers refuse where they need a value.
std::u16string text_of(const pugi::xml_attribute& attribute) {
    return to_utf16(attribute.as_string());
}

// The path with its leading %CEn% or %InstallDir% replaced; the result is a device path of
// components without "." or "..", joined by single backslashes.
Result<std::u16string> translate(std::u16string_view path, std::u16string_view install_folder) {
    std::u16string expanded(path);
    // For `%CE1%\Game` the second percent sign is at 4, the name is `%CE1%` and the rest `\Game`,
    // giving `\Program Files\Game`. Only a leading name is replaced; a percent sign further on
    // stays as it is.
    if (path.starts_with(u"%")) {
        std::size_t end = path.find(u'%', 1);
        if (end == std::u16string_view::npos) {
            return refused("names an unknown folder: " + to_utf8(path));
        }
        std::u16string_view name = path.substr(0, end + 1);
        std::u16string_view folder =
            equal_ignoring_case(name, u"%InstallDir%") ? install_folder : device_folder_of(name);
        // Also refuses %InstallDir% while the install folder itself is being translated, since
        // that call passes an empty one.
        if (folder.empty()) {
            return refused("names an unknown folder: " + to_utf8(name));
        }
        expanded = std::u16string(folder) + std::u16string(path.substr(end + 1));
    }
    if (!expanded.starts_with(u"\\")) {
        return refused("names a folder that is not a full device path: " + to_utf8(path));
    }
    // In `\a\..\b` the components are empty, `a` and then `..`, which is refused. The empty one
    // before the leading backslash passes. For the last component find gives npos, which min cuts
    // to the size, and the next start lies past the end.
    for (std::size_t start = 0; start < expanded.size();) {
        std::size_t end = std::min(expanded.find(u'\\', start), expanded.size());
        std::u16string_view component(expanded.data() + start, end - start);
        if (component == u"." || component == u"..") {
            return refused("names a path that leaves its folder: " + to_utf8(path));
        }
        start = end + 1;
    }
    // A lone backslash has no components and is refused, so a result names at least one folder or
    // file below the root.
    auto components = split_device_path(expanded);
    if (!components || components->empty()) {
        return refused("names a path the device cannot hold: " + to_utf8(path));
    }
    std::u16string joined;
    for (const auto& component : *components) {
        joined += u"\\" + component;
    }
    return joined;
}

// A folder counts as inside itself. The character after the prefix must be a backslash: `\Program
// Files\GameX` starts with the 19 characters of `\Program Files\Game`, but has `X` at index 19 and
// so is outside.
bool is_inside(std::u16string_view path, std::u16string_view folder) {
    return path.size() >= folder.size() &&
           equal_ignoring_case(path.substr(0, folder.size()), folder) &&
           (path.size() == folder.size() || path[folder.size()] == u'\\');
}

// A file's name as its characteristic gives it: one plain component.
bool is_plain_name(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    // Refuses control characters and those that separate paths or are reserved in Windows file
    // names; spaces and percent signs pass.
    return std::none_of(name.begin(), name.end(), [](char16_t character) {
        return character < 0x20 ||
               std::u16string_view(u"\\/:*?\"<>|").find(character) != std::u16string_view::npos;
    });
}

// A missing parm gives a null node, whose attributes are null too and read as empty, so callers
// may chain on the result without checking it.
pugi::xml_node parm_named(const pugi::xml_node& characteristic, const char* name) {
    return characteristic.find_child_by_attribute("parm", "name", name);
}

Result<InstallManifest> read_install(const pugi::xml_node& install) {
    InstallManifest manifest;
    manifest.application = text_of(parm_named(install, "AppName").attribute("value"));
    // The name becomes part of file names, such as the staged setup library's, so it must be a
    // single component. Its length is counted in UTF-16 units.
    if (manifest.application.empty() || manifest.application.size() > maximum_application_name ||
        !is_plain_name(manifest.application)) {
        return refused("gives no usable application name (AppName)");
    }
    auto folder = parm_named(install, "InstallDir");
    if (!folder) {
        return refused("gives no install folder (InstallDir)");
    }
    std::u16string spelled = text_of(folder.attribute("value"));
    auto install_folder = translate(spelled, u"");
    if (!install_folder) {
        return install_folder.failure();
    }
    manifest.install_folder = std::move(*install_folder);
    // translate drops a closing backslash, which path comparison needs, while the setup library's
    // hooks are given the folder as the manifest spelled it: `%CE1%\Game\` gives the folder
    // `\Program Files\Game` and the argument `\Program Files\Game\`.
    manifest.install_folder_argument =
        manifest.install_folder + (spelled.ends_with(u"\\") ? u"\\" : u"");
    // Without the parm the name stays empty, which means no setup library. A parm with an empty
    // value is refused, because an empty name is not plain.
    if (auto library = parm_named(install, "SetupDLL")) {
        manifest.setup_library = library.attribute("value").as_string();
        if (!is_plain_name(to_utf16(manifest.setup_library))) {
            return refused("names a setup library that is no plain file name");
        }
    }
    return manifest;
}

// The folders shortcuts may be made in: the Start menu's, below it, and StartUp.
bool is_shortcut_folder(std::u16string_view path) {
    // The Programs folder, %CE11%, lies below the Start menu and needs no check of its own;
    // StartUp lies beside the Start menu and does.
    return is_inside(path, device_folder_of(u"%CE17%")) ||
           is_inside(path, device_folder_of(u"%CE4%"));
}

// With pugixml's default parsing, comments and whitespace between elements make no nodes, so
// indentation does not count, but other text does.
bool has_one_child(const pugi::xml_node& node) {
    return std::distance(node.children().begin(), node.children().end()) == 1;
}

std::optional<Failure> read_shortcut(const pugi::xml_node& operation, const std::u16string& path,
                                     std::u16string_view name, InstallManifest& manifest) {
    auto shortcut = operation.find_child_by_attribute("characteristic", "type", "Shortcut");
    if (!is_shortcut_folder(path)) {
        return refused("names a shortcut outside the Start menu and StartUp: " + to_utf8(path));
    }
    // Requiring a single child keeps an entry from asking for a shortcut and an extraction at
    // once.
    if (!name.ends_with(u".lnk") || !has_one_child(operation)) {
        return refused("names a shortcut that is no NAME.lnk: " + to_utf8(name));
    }
    // A missing Source reads as empty, which translate refuses as no full device path.
    auto target = translate(text_of(parm_named(shortcut, "Source").attribute("value")),
                            manifest.install_folder);
    if (!target) {
        return target.failure();
    }
    if (!is_inside(*target, manifest.install_folder) || *target == manifest.install_folder) {
        return refused("names a shortcut to a file outside the install folder: " +
                       to_utf8(*target));
    }
    if (manifest.shortcuts.size() == maximum_files) {
        return refused("names too many shortcuts");
    }
    manifest.shortcuts.push_back({path + u"\\" + std::u16string(name), std::move(*target)});
    return std::nullopt;
}

std::optional<Failure> read_extract(const pugi::xml_node& operation, const std::u16string& path,
                                    std::u16string_view name, InstallManifest& manifest) {
    auto extract = operation.find_child_by_attribute("characteristic", "type", "Extract");
    std::string source = parm_named(extract, "Source").attribute("value").as_string();
    // Looking up Source in a null characteristic is harmless, so its absence can be tested here
    // together with the rest.
    if (!extract || source.empty() || !has_one_child(operation)) {
        return refused("asks for a file operation other than Extract or Shortcut for " +
                       to_utf8(name));
    }
    // read_folder lets the shortcut folders through as well, so this check is what keeps extracted
    // files out of the Start menu and StartUp.
    if (!is_inside(path, manifest.install_folder)) {
        return refused("names a folder outside the install folder: " + to_utf8(path));
    }
    if (manifest.files.size() == maximum_files) {
        return refused("names too many files");
    }
    // The source keeps the manifest's spelling, since the package's contents are searched by it.
    manifest.files.push_back({path + u"\\" + std::u16string(name), source});
    return std::nullopt;
}

// One folder of the file operations: MakeDir, files each extracted from the package, and
// shortcuts. Only the install folder and folders below it hold files, and only the Start menu's
// and StartUp's folders hold shortcuts.
std::optional<Failure> read_folder(const pugi::xml_node& folder, InstallManifest& manifest) {
    auto path = translate(text_of(folder.attribute("type")), manifest.install_folder);
    if (!path) {
        return path.failure();
    }
    // A first check that admits either kind of folder; which kind an entry may use is decided when
    // the entry is read.
    if (!is_inside(*path, manifest.install_folder) && !is_shortcut_folder(*path)) {
        return refused("names a folder outside the install folder: " + to_utf8(*path));
    }
    for (const auto& operation : folder.children("characteristic")) {
        std::u16string type = text_of(operation.attribute("type"));
        if (type == u"MakeDir") {
            // A MakeDir for a shortcut folder is accepted but not listed: make_shortcuts makes the
            // folders it needs, and listed ones would be recorded as the installation's own. A
            // folder named twice is listed once.
            if (is_inside(*path, manifest.install_folder) &&
                std::find(manifest.folders.begin(), manifest.folders.end(), *path) ==
                    manifest.folders.end()) {
                manifest.folders.push_back(*path);
            }
            continue;
        }
        if (!is_plain_name(type)) {
            return refused("names a file that is no plain file name: " + to_utf8(type));
        }
        // Anything without a Shortcut goes to read_extract, which refuses what is not an Extract
        // either.
        bool shortcut = operation.find_child_by_attribute("characteristic", "type", "Shortcut");
        auto failure = shortcut ? read_shortcut(operation, *path, type, manifest)
                                : read_extract(operation, *path, type, manifest);
        if (failure) {
            return failure;
        }
    }
    return std::nullopt;
}

// A count the Install characteristic declares (NumFiles, NumShortcuts) must be the manifest's.
std::optional<Failure> check_count(const pugi::xml_node& install, const char* name,
                                   const char* what, std::size_t count) {
    // An absent count is not checked. With NumFiles 3 and two files the message ends in "counts 3
    // files (NumFiles) but names 2"; a value that is no number reads as 0.
    auto declared = parm_named(install, name);
    if (declared && declared.attribute("value").as_ullong() != count) {
        return refused("counts " + std::string(declared.attribute("value").as_string()) + " " +
                       what + " (" + name + ") but names " + std::to_string(count));
    }
    return std::nullopt;
}

} // namespace

std::u16string_view device_folder_of(std::u16string_view name) {
    // Names are matched with both percent signs and in any case. An unknown one gives an empty
    // view, which translate takes as its sign to refuse.
    for (const auto& [known, folder] : named_folders) {
        if (equal_ignoring_case(known, name)) {
            return folder;
        }
    }
    return {};
}

Result<InstallManifest> read_install_manifest(std::string_view xml) {
    if (xml.size() > maximum_manifest_size) {
        return refused("is too large");
    }
    pugi::xml_document document;
    auto parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return refused(std::string("is not well-formed XML: ") + parsed.description());
    }
    auto root = document.child("wap-provisioningdoc");
    auto install = root.find_child_by_attribute("characteristic", "type", "Install");
    // A document with another root element ends here too, since a search in a null node finds
    // nothing.
    if (!install) {
        return refused("has no Install characteristic");
    }
    auto manifest = read_install(install);
    if (!manifest) {
        return manifest;
    }
    // There may be several FileOperation characteristics, and all add to the same manifest; those
    // of another type are passed over.
    for (const auto& operations : root.children("characteristic")) {
        if (std::string_view(operations.attribute("type").as_string()) != "FileOperation") {
            continue;
        }
        for (const auto& folder : operations.children("characteristic")) {
            if (auto failure = read_folder(folder, *manifest)) {
                return *failure;
            }
        }
    }
    if (auto failure = check_count(install, "NumFiles", "files", manifest->files.size())) {
        return *failure;
    }
    if (auto failure =
            check_count(install, "NumShortcuts", "shortcuts", manifest->shortcuts.size())) {
        return *failure;
    }
    if (manifest->files.empty()) {
        return refused("names no files to install");
    }
    // Files may go straight into the install folder without a MakeDir for it, and
    // DeviceFiles::write does not make missing folders. Listing it here has it made before the
    // files are copied, and recorded if it is new.
    if (std::find(manifest->folders.begin(), manifest->folders.end(), manifest->install_folder) ==
        manifest->folders.end()) {
        manifest->folders.insert(manifest->folders.begin(), manifest->install_folder);
    }
    return manifest;
}

} // namespace device::installer
