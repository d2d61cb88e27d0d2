#include "setup_library.h"

#include "../../client/device_log.h"

#include "common/text.h"

#include <utility>

namespace device::installer {

namespace {

using Json = nlohmann::ordered_json;

std::uintptr_t handle_number(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

// Logs the call, makes it, logs its result.
template <typename Call> auto logged_call(const char* name, Json arguments, Call&& call) {
    // Logged before the call, so a hook that never returns still has its entry, with no
    // setup-result after it.
    programs::log_event("setup-call", {{"hook", name}, {"arguments", std::move(arguments)}});
    auto result = call();
    programs::log_event("setup-result", {{"hook", name}, {"result", static_cast<int>(result)}});
    return result;
}

} // namespace

Result<SetupLibrary> SetupLibrary::load(const std::u16string& device_path) {
    HMODULE module = LoadLibraryW(device_path.c_str());
    if (module == nullptr) {
        // The error code is taken first, as braces evaluate left to right; building the message
        // could change the last error.
        return Failure{GetLastError(),
                       "the setup library " + to_utf8(device_path) + " cannot be loaded"};
    }
    return SetupLibrary(module);
}

// The source is left null so that its destructor does not free the module the new object now
// holds.
SetupLibrary::SetupLibrary(SetupLibrary&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)) {}

// remove_application destroys the object before it deletes the library's file, since the file of a
// loaded module cannot be deleted.
SetupLibrary::~SetupLibrary() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

// Gives null when the export is missing. The cast is unchecked, so Function must match the
// export's real signature and calling convention.
template <typename Function> Function SetupLibrary::hook(const char16_t* name) const {
    // FARPROC stands for any function: the export is called as the type it is known by.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddressW(module_, name)));
}

codeINSTALL_INIT SetupLibrary::install_init(HWND parent, bool first_call, bool previously_installed,
                                            const std::u16string& folder) const {
    auto function = hook<pfnINSTALL_INIT>(u"Install_Init");
    if (function == nullptr) {
        return codeINSTALL_INIT_CONTINUE;
    }
    // The lambda may capture by reference because logged_call runs it before returning. The hook
    // gets the folder in UTF-16, the log in UTF-8.
    return logged_call(
        "Install_Init",
        {{"parent", handle_number(parent)},
         {"first_call", first_call},
         {"previously_installed", previously_installed},
         {"install_folder", to_utf8(folder)}},
        [&] { return function(parent, first_call, previously_installed, folder.c_str()); });
}

codeINSTALL_EXIT SetupLibrary::install_exit(HWND parent, const std::u16string& folder,
                                            Failures failures) const {
    auto function = hook<pfnINSTALL_EXIT>(u"Install_Exit");
    if (function == nullptr) {
        return codeINSTALL_EXIT_DONE;
    }
    // The installer makes no registry keys or values, so none of them fail.
    return logged_call("Install_Exit",
                       {{"parent", handle_number(parent)},
                        {"install_folder", to_utf8(folder)},
                        {"failed_folders", failures.folders},
                        {"failed_files", failures.files},
                        {"failed_registry_keys", 0},
                        {"failed_registry_values", 0},
                        {"failed_shortcuts", failures.shortcuts}},
                       [&] {
                           // The five counts are folders, files, registry keys, registry values
                           // and shortcuts. They all convert to the same type, so a swapped pair
                           // would still compile; keep them in step with the logged fields.
                           return function(parent, folder.c_str(), failures.folders, failures.files,
                                           0, 0, failures.shortcuts);
                       });
}

// Any result other than codeUNINSTALL_INIT_CONTINUE makes remove_application stop with exit code 2
// before a file is removed.
codeUNINSTALL_INIT SetupLibrary::uninstall_init(HWND parent, const std::u16string& folder) const {
    auto function = hook<pfnUNINSTALL_INIT>(u"Uninstall_Init");
    if (function == nullptr) {
        return codeUNINSTALL_INIT_CONTINUE;
    }
    return logged_call("Uninstall_Init",
                       {{"parent", handle_number(parent)}, {"install_folder", to_utf8(folder)}},
                       [&] { return function(parent, folder.c_str()); });
}

// Called once the recorded files and folders have been dealt with; remove_application does not use
// the result.
codeUNINSTALL_EXIT SetupLibrary::uninstall_exit(HWND parent) const {
    auto function = hook<pfnUNINSTALL_EXIT>(u"Uninstall_Exit");
    if (function == nullptr) {
        return codeUNINSTALL_EXIT_DONE;
    }
    return logged_call("Uninstall_Exit", {{"parent", handle_number(parent)}},
                       [&] { return function(parent); });
}

} // namespace device::installer
