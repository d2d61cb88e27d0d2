// The modules of a device program: its executable and the libraries it loads. A module handle
// points at the module's descriptor, which knows where the module's resources are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <windows.h>

namespace device::client {

struct ModuleDescriptor {
    const std::byte* resources_begin = nullptr;
    const std::byte* resources_end = nullptr;
    std::u16string device_path; // empty for the program itself: the session knows its path
};

void register_program_module(ModuleDescriptor* descriptor);
ModuleDescriptor* program_module();
// The descriptor a handle stands for; null stands for the program.
ModuleDescriptor* module_of(HMODULE module);

inline HMODULE module_handle(ModuleDescriptor* descriptor) {
    return reinterpret_cast<HMODULE>(descriptor);
}

} // namespace device::client
