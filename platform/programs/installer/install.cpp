// Installing a package: everything is read and checked before the device is changed, so that a
// damaged or hostile package installs nothing. Then, as the device's CAB installer does: an
// installed version of the same application is removed first (with its setup library's removal
// hooks), the setup library is loaded, Install_Init, the folders, files and shortcuts, the record
// of the installation with the library kept beside it, Install_Exit with the failures counted.
#include "installed_record.h"
#include "installer.h"
#include "install_manifest.h"
#include "package_contents.h"
#include "setup_library.h"

#include "common/shortcut_file.h"
#include "common/text.h"

#include <algorithm>

namespace device::installer {

namespace {

constexpr const char* action = "install";

struct CheckedPackage {
    InstallManifest manifest;
    PackageContents contents;
};

Result<PackageContents> read_archive(const DeviceFiles& files, const std::u16string& package) {
    auto archive = files.read(package, maximum_package_size);
    if (!archive) {
        return archive.failure();
    }
    return read_cabinet(*archive);
}

Result<CheckedPackage> read_package(const DeviceFiles& files, const std::u16string& package) {
    auto contents = files.is_folder(package) ? read_folder_package(files, package)
                                             : read_archive(files, package);
    if (!contents) {
        return contents.failure();
    }
    const std::string* manifest_text = contents->find(manifest_name);
    if (manifest_text == nullptr) {
        return Failure{ERROR_BAD_FORMAT, std::string("the package holds no ") + manifest_name};
    }
    auto manifest = read_install_manifest(*manifest_text);
    if (!manifest) {
        return manifest.failure();
    }
    for (const auto& file : manifest->files) {
        if (contents->find(file.source) == nullptr) {
            return Failure{ERROR_BAD_FORMAT,
                           "the package lacks " + file.source + ", which its manifest names"};
        }
    }
    for (const auto& shortcut : manifest->shortcuts) {
        bool installed = std::any_of(manifest->files.begin(), manifest->files.end(),
                                     [&](const ManifestFile& file) {
                                         return equal_ignoring_case(file.target, shortcut.target);
                                     });
        if (!installed) {
            return Failure{ERROR_BAD_FORMAT, "the shortcut " + to_utf8(shortcut.path) +
                                                 " leads to " + to_utf8(shortcut.target) +
                                                 ", which the package does not install"};
        }
    }
    if (!manifest->setup_library.empty() && contents->find(manifest->setup_library) == nullptr) {
        return Failure{ERROR_BAD_FORMAT,
                       "the package lacks its setup library " + manifest->setup_library};
    }
    return CheckedPackage{std::move(*manifest), std::move(*contents)};
}

// The package's folders and files, as far as they can be made; what failed is counted.
SetupLibrary::Failures copy_files(const DeviceFiles& files, const CheckedPackage& package,
                                  InstalledRecord& record) {
    SetupLibrary::Failures failures;
    for (const auto& folder : package.manifest.folders) {
        bool existed = files.is_folder(folder);
        if (!files.make_folder(folder)) {
            ++failures.folders;
        } else if (!existed && std::find(record.folders.begin(), record.folders.end(), folder) ==
                                   record.folders.end()) {
            record.folders.push_back(folder);
        }
    }
    for (const auto& file : package.manifest.files) {
        if (files.write(file.target, *package.contents.find(file.source))) {
            record.files.push_back(file.target);
        } else {
            ++failures.files;
        }
    }
    return failures;
}

// The manifest's shortcuts, each recorded as a file of the installation so that its removal
// takes it away; the folders they go in are the device's and stay.
WORD make_shortcuts(const DeviceFiles& files, const InstallManifest& manifest,
                    InstalledRecord& record) {
    WORD failed = 0;
    for (const auto& shortcut : manifest.shortcuts) {
        std::u16string folder = shortcut.path.substr(0, shortcut.path.rfind(u'\\'));
        if (files.make_folder(folder) &&
            files.write(shortcut.path, write_shortcut(Shortcut{shortcut.target, u""}))) {
            record.files.push_back(shortcut.path);
        } else {
            ++failed;
        }
    }
    return failed;
}

// Where the setup library is loaded from while the installation runs.
constexpr std::u16string_view staging_folder = u"\\Temp";
std::u16string staged_library_path(const InstallManifest& manifest) {
    return std::u16string(staging_folder) + u"\\Setup " + manifest.application + u" " +
           to_utf16(manifest.setup_library);
}

} // namespace

int install_package(const DeviceFiles& files, const std::u16string& package) {
    auto checked = read_package(files, package);
    if (!checked) {
        return refuse(action, checked.failure().message);
    }
    const InstallManifest& manifest = checked->manifest;
    std::u16string keeping = record_folder(manifest.application);
    auto previous = files.read(record_path(manifest.application), 1u << 20);
    bool previously_installed = previous.ok();
    if (previously_installed) {
        int removed = remove_application(files, manifest.application,
                                         u"Removing the installed " + manifest.application +
                                             u" before installing it again");
        // A removal its setup library cancels keeps the installed version, and so this
        // installation does not go on; one the installer refuses (a damaged record, a setup
        // library it cannot load) leaves it to be installed over, as before.
        if (removed == 2) {
            return refuse(action, "the removal of the installed " + to_utf8(manifest.application) +
                                      " was cancelled");
        }
    }

    InstalledRecord record;
    // The folders an earlier installation made stay its to remove.
    if (auto earlier = previously_installed ? read_installed_record(*previous)
                                            : Result<InstalledRecord>(Failure{})) {
        record.folders = earlier->folders;
    }
    record.application = manifest.application;
    record.install_folder = manifest.install_folder_argument;
    std::optional<SetupLibrary> library;
    const std::string* library_bytes = nullptr;
    if (!manifest.setup_library.empty()) {
        // Loaded from \Temp: the folder the removal reads is made only with the record, so that
        // a library that fails or crashes before then leaves no half-made installation behind.
        library_bytes = checked->contents.find(manifest.setup_library);
        std::u16string loaded_path = staged_library_path(manifest);
        if (!files.make_folder(staging_folder) || !files.write(loaded_path, *library_bytes)) {
            return refuse(action, "cannot stage the setup library in " + to_utf8(staging_folder));
        }
        auto loaded = SetupLibrary::load(loaded_path);
        if (!loaded) {
            files.remove(loaded_path);
            return refuse(action, loaded.failure().message);
        }
        library.emplace(std::move(*loaded));
        record.setup_library = to_utf16(manifest.setup_library);
    }
    log_state(action, "started",
              {{"application", to_utf8(manifest.application)},
               {"install_folder", to_utf8(manifest.install_folder)}});
    InstallerWindow window(u"Installing " + manifest.application);

    if (library &&
        library->install_init(window.handle(), true, previously_installed,
                              manifest.install_folder_argument) != codeINSTALL_INIT_CONTINUE) {
        library.reset();
        files.remove(staged_library_path(manifest));
        log_state(action, "cancelled");
        return 2;
    }
    auto failures = copy_files(files, *checked, record);
    failures.shortcuts = make_shortcuts(files, manifest, record);
    // The library the removal will call, and the record of what to remove, together.
    if (!files.make_folder(keeping) ||
        (library_bytes != nullptr &&
         !files.write(keeping + u"\\" + record.setup_library, *library_bytes)) ||
        !files.write(record_path(manifest.application), write_installed_record(record))) {
        failures.files++;
    }
    if (library && library->install_exit(window.handle(), manifest.install_folder_argument,
                                         failures) == codeINSTALL_EXIT_UNINSTALL) {
        library.reset();
        remove_installed_files(files, record);
        files.remove(record_path(manifest.application));
        files.remove(keeping + u"\\" + record.setup_library);
        files.remove_empty_folder(keeping);
        files.remove(staged_library_path(manifest));
        log_state(action, "cancelled");
        return 2;
    }
    // Let go of the library before its staged copy goes: a loaded library's file is in use.
    library.reset();
    files.remove(staged_library_path(manifest));
    log_state(action, "finished",
              {{"failed_folders", failures.folders}, {"failed_files", failures.files}});
    return 0;
}

} // namespace device::installer
