// The device libraries a program has loaded with LoadLibraryW: each a shared object of the
// device's file system, opened once however often it is loaded, with its module descriptor (its
// resources and device path) and a count of the loads not yet freed. A library still loaded when
// the program ends goes with the process.
#pragma once

#include "modules.h"

#include "../common/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace device::client {

// The file name of a device path: what follows its last backslash.
std::u16string_view file_name_of(std::u16string_view path);
// Whether a module name names the module at `path`: the path itself or its file name, in any case.
bool names_module(std::u16string_view path, std::u16string_view name);

class LoadedLibraries {
  public:
    LoadedLibraries() = default;
    LoadedLibraries(const LoadedLibraries&) = delete;
    LoadedLibraries& operator=(const LoadedLibraries&) = delete;

    // The library at this device path, loaded now or before; `first` says which.
    struct Loaded {
        ModuleDescriptor* module = nullptr;
        bool first = false;
    };
    // `host_path` opens the file (a /proc/self/fd path of a descriptor the caller holds).
    Result<Loaded> load(const std::u16string& device_path, const std::string& host_path);
    bool holds(const ModuleDescriptor* module) const;
    // An exported symbol of a loaded library, or null.
    void* symbol(const ModuleDescriptor* module, const std::string& name) const;
    // The function its export list numbers `ordinal`, or null.
    void* symbol_by_ordinal(const ModuleDescriptor* module, unsigned ordinal) const;
    // The loaded library a module name names (names_module); null for none.
    ModuleDescriptor* named(std::u16string_view name) const;
    // One load fewer; true when that was the last, and the library is to be closed.
    bool release(const ModuleDescriptor* module);
    // Closes a library whose last load was released.
    void close(const ModuleDescriptor* module);

  private:
    struct Library {
        ModuleDescriptor module;
        void* handle = nullptr; // from dlopen
        unsigned loads = 0;
    };
    Library* find(const ModuleDescriptor* module) const;
    std::vector<std::unique_ptr<Library>> libraries_;
};

} // namespace device::client
