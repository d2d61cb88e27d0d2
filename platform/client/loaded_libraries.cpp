/*
 * Keeps one entry for each open shared object and counts its loads. load() adds an entry or raises
 * the count, and the lookups then find it by the address of its module descriptor. Unloading takes
 * two steps: release() drops a load, and when it answers true the caller runs the library's entry
 * point before close() unmaps the code and removes the entry.
 */
#include "loaded_libraries.h"

#include "../common/text.h"

#include <windows.h>

#include <algorithm>
#include <dlfcn.h>

namespace device::client {

namespace {

// What every device library exports beside its own functions: where its resources are
// (cmake/DeviceProgram.cmake links them in, client/library_startup.cpp exports them).
constexpr const char* resources_symbol = "device_library_resources";
using LibraryResources = void (*)(const std::byte** begin, const std::byte** end);
// The name its export list gives an ordinal, or null (cmake/DeviceProgram.cmake writes it).
constexpr const char* export_name_symbol = "device_library_export_name";
using ExportName = const char* (*)(unsigned ordinal);

} // namespace

std::u16string_view file_name_of(std::u16string_view path) {
    // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole path is the
    // name. In \Windows\a.dll the last backslash is at 8, and the name starts at 9.
    return path.substr(path.rfind(u'\\') + 1);
}

bool names_module(std::u16string_view path, std::u16string_view name) {
    return equal_ignoring_case(path, name) || equal_ignoring_case(file_name_of(path), name);
}

LoadedLibraries::Library* LoadedLibraries::find(const ModuleDescriptor* module) const {
    // Compares addresses only and never reads through the pointer, so a stale or foreign handle
    // can be asked about.
    auto found = std::find_if(libraries_.begin(), libraries_.end(),
                              [&](const auto& library) { return &library->module == module; });
    return found == libraries_.end() ? nullptr : found->get();
}

Result<LoadedLibraries::Loaded> LoadedLibraries::load(const std::u16string& device_path,
                                                      const std::string& host_path) {
    // RTLD_NOW makes an unresolved symbol fail the load here instead of a later call. RTLD_LOCAL
    // keeps one library's exports from resolving another's.
    void* handle = dlopen(host_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        return Failure{ERROR_BAD_EXE_FORMAT, reason != nullptr ? reason : "not a library"};
    }
    // The same file loaded again (under any spelling of its path) is the same library.
    for (auto& library : libraries_) {
        if (library->handle == handle) {
            // dlopen counted this open again. Giving it back leaves one reference per entry, which
            // the single dlclose in close() ends.
            dlclose(handle);
            ++library->loads;
            return Loaded{&library->module, false};
        }
    }
    auto resources = reinterpret_cast<LibraryResources>(dlsym(handle, resources_symbol));
    if (resources == nullptr) {
        dlclose(handle);
        return Failure{ERROR_BAD_EXE_FORMAT, "not a device library"};
    }
    // Allocated on its own so that the descriptor's address, which serves as the module handle,
    // stays the same when the vector grows.
    auto library = std::make_unique<Library>();
    resources(&library->module.resources_begin, &library->module.resources_end);
    library->module.device_path = device_path;
    library->handle = handle;
    library->loads = 1;
    libraries_.push_back(std::move(library));
    return Loaded{&libraries_.back()->module, true};
}

bool LoadedLibraries::holds(const ModuleDescriptor* module) const {
    return find(module) != nullptr;
}

void* LoadedLibraries::symbol(const ModuleDescriptor* module, const std::string& name) const {
    Library* library = find(module);
    return library == nullptr ? nullptr : dlsym(library->handle, name.c_str());
}

void* LoadedLibraries::symbol_by_ordinal(const ModuleDescriptor* module, unsigned ordinal) const {
    Library* library = find(module);
    if (library == nullptr) {
        return nullptr;
    }
    // An ordinal goes through two lookups: the library's own function turns it into a name, then
    // dlsym finds that name. Either may be absent, which gives null.
    auto export_name = reinterpret_cast<ExportName>(dlsym(library->handle, export_name_symbol));
    const char* name = export_name != nullptr ? export_name(ordinal) : nullptr;
    return name == nullptr ? nullptr : dlsym(library->handle, name);
}

ModuleDescriptor* LoadedLibraries::named(std::u16string_view name) const {
    for (const auto& library : libraries_) {
        if (names_module(library->module.device_path, name)) {
            return &library->module;
        }
    }
    return nullptr;
}

bool LoadedLibraries::release(const ModuleDescriptor* module) {
    Library* library = find(module);
    // With two loads the first call answers false and the second true. The entry stays listed at
    // zero, so symbol() still finds the entry point until close().
    return library != nullptr && --library->loads == 0;
}

void LoadedLibraries::close(const ModuleDescriptor* module) {
    auto found = std::find_if(libraries_.begin(), libraries_.end(),
                              [&](const auto& library) { return &library->module == module; });
    if (found != libraries_.end()) {
        // Pointers to the library's code and resources end here, and erasing the entry frees the
        // descriptor.
        dlclose((*found)->handle);
        libraries_.erase(found);
    }
}

} // namespace device::client
