// Linked into every device library: tells the loader where the library's own resources are, so
// that its module handle finds them (each library links its resources in under the same hidden
// names, see cmake/DeviceProgram.cmake).
#include <cstddef>

extern "C" const std::byte device_module_resources_begin[];
extern "C" const std::byte device_module_resources_end[];

extern "C" __attribute__((visibility("default"))) void
device_library_resources(const std::byte** begin, const std::byte** end) {
    *begin = device_module_resources_begin;
    *end = device_module_resources_end;
}
