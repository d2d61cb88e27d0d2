// Device libraries: LoadLibraryW opens a shared object of the device's file system and calls its
// entry point as the device does (process attach on the first load, detach on the last free);
// its module handle finds its resources and its device path. GetProcAddressW finds an export by
// its name or by the ordinal its export list gives it, and GetModuleHandleW a loaded library by
// its name.
#include "connection.h"
#include "loaded_libraries.h"
#include "modules.h"

#include "../common/device_files.h"
#include "../common/text.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>

using device::client::Connection;

namespace {

using EntryPoint = BOOL(WINAPI*)(HANDLE module, DWORD reason, LPVOID reserved);

std::filesystem::path file_system_root() {
    return device::DeviceLayout{Connection::current().session().root}.file_system();
}

// A name without a folder is looked for beside the program, then in \Windows, as the device
// looks for it.
std::vector<std::u16string> places_of(std::u16string_view name) {
    if (name.find(u'\\') != std::u16string_view::npos) {
        return {std::u16string(name)};
    }
    const std::u16string& program = Connection::current().session().module_path;
    std::u16string beside = program.substr(0, program.rfind(u'\\') + 1) + std::u16string(name);
    return {beside, u"\\Windows\\" + std::u16string(name)};
}

// An open descriptor of the device file, which cannot be a link or anything but a file.
struct OpenedFile {
    device::UniqueFd file;
    std::u16string device_path; // spelled as the file system spells it
};

device::Result<OpenedFile> open_device_file(std::u16string_view path) {
    auto root = file_system_root();
    auto entry = device::find_device_entry(root, path);
    if (!entry || !entry->exists) {
        return device::Failure{ERROR_MOD_NOT_FOUND, "no such library"};
    }
    device::UniqueFd file(openat(entry->parent.get(), entry->host_name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return device::Failure{ERROR_MOD_NOT_FOUND, "not a library file"};
    }
    auto host = device::host_path_of(root, path);
    return OpenedFile{std::move(file),
                      host ? device::device_path_of(root, *host) : std::u16string(path)};
}

EntryPoint entry_point_of(const device::client::ModuleDescriptor* module) {
    return reinterpret_cast<EntryPoint>(
        Connection::current().libraries().symbol(module, "DllMain"));
}

} // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (*fileName == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND); // an empty name names no file
        return nullptr;
    }
    std::uint32_t error = ERROR_MOD_NOT_FOUND;
    for (const auto& place : places_of(fileName)) {
        auto opened = open_device_file(place);
        if (!opened) {
            continue;
        }
        auto& libraries = Connection::current().libraries();
        auto loaded = libraries.load(opened->device_path,
                                     "/proc/self/fd/" + std::to_string(opened->file.get()));
        if (!loaded) {
            error = loaded.failure().code;
            break;
        }
        HMODULE module = device::client::module_handle(loaded->module);
        if (loaded->first) {
            EntryPoint entry = entry_point_of(loaded->module);
            if (entry != nullptr && !entry(module, DLL_PROCESS_ATTACH, nullptr)) {
                // A library that refuses to load is told it goes, and goes.
                entry(module, DLL_PROCESS_DETACH, nullptr);
                libraries.release(loaded->module);
                libraries.close(loaded->module);
                error = ERROR_DLL_INIT_FAILED;
                break;
            }
        }
        return module;
    }
    SetLastError(error);
    return nullptr;
}

FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR procName) {
    auto* descriptor = reinterpret_cast<device::client::ModuleDescriptor*>(module);
    auto& libraries = Connection::current().libraries();
    if (module == nullptr || descriptor == device::client::program_module()) {
        // The program itself exports nothing.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!libraries.holds(descriptor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A name whose value fits in a word is an ordinal of the library's export list.
    void* symbol =
        IS_INTRESOURCE(procName)
            ? libraries.symbol_by_ordinal(
                  descriptor, static_cast<unsigned>(reinterpret_cast<uintptr_t>(procName)))
            : libraries.symbol(descriptor, device::to_utf8(procName));
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// A library loaded by its device path or its file name, in any case; a name without an extension
// is a library's (".dll" added), as on desktop Win32. The program answers to its own names too.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) {
        return device::client::module_handle(device::client::program_module());
    }
    std::u16string name(moduleName);
    if (device::client::file_name_of(name).find(u'.') == std::u16string::npos) {
        name += u".dll";
    }
    if (device::client::names_module(Connection::current().session().module_path, name)) {
        return device::client::module_handle(device::client::program_module());
    }
    if (auto* library = Connection::current().libraries().named(name)) {
        return device::client::module_handle(library);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    auto* descriptor = reinterpret_cast<device::client::ModuleDescriptor*>(module);
    auto& libraries = Connection::current().libraries();
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!libraries.holds(descriptor)) {
        // A handle of no loaded library, a freed one among them, names no module.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (libraries.release(descriptor)) {
        if (EntryPoint entry = entry_point_of(descriptor)) {
            entry(module, DLL_PROCESS_DETACH, nullptr);
        }
        libraries.close(descriptor);
    }
    return TRUE;
}
