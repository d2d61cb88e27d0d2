// A module's resources, compiled from its resource script and linked into it.
#include "modules.h"

#include "../common/resource_file.h"

#include <windows.h>

#include <algorithm>
#include <map>

namespace {

// Accepts the three Win32 spellings of a resource name: a small integer in the pointer, "#" and
// digits, or plain text. u"#101" and MAKEINTRESOURCE(101) both give the number 101. The integer
// test has to come first, because such a value is no address and value[0] would read from it.
device::ResourceName name_of(LPCWSTR value) {
    if (IS_INTRESOURCE(value)) {
        return device::ResourceName{
            static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(value))};
    }
    if (value[0] == u'#') {
        return device::ResourceName{static_cast<std::uint16_t>(_wtol(value + 1))};
    }
    return device::ResourceName{std::u16string(value)};
}

// The parsed resources of each module, read once.
const std::vector<device::ResourceEntry>* entries_of(HMODULE module) {
    // Lives until the program ends, because resource handles point into these vectors. Adding
    // another module does not move a std::map's existing elements, so handles already given out
    // stay valid.
    static std::map<const device::client::ModuleDescriptor*, std::vector<device::ResourceEntry>>
        parsed;
    auto* descriptor = device::client::module_of(module);
    if (descriptor == nullptr || descriptor->resources_begin == nullptr) {
        return nullptr;
    }
    auto found = parsed.find(descriptor);
    if (found == parsed.end()) {
        std::span<const std::byte> bytes(descriptor->resources_begin, descriptor->resources_end);
        auto entries = device::parse_resource_file(bytes);
        // Resources that fail to parse are stored as an empty list: they are not parsed again, and
        // later lookups report the name as not found.
        found = parsed
                    .emplace(descriptor,
                             entries ? std::move(*entries) : std::vector<device::ResourceEntry>{})
                    .first;
    }
    return &found->second;
}

} // namespace

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const auto* entries = entries_of(module);
    if (entries == nullptr || name == nullptr || type == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The type goes first here, the reverse of FindResourceW's own order.
    const auto* entry = device::find_resource(*entries, name_of(type), name_of(name));
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is the address of the cached entry. LoadResource and SizeofResource cast it back,
    // which is why they can ignore their module argument.
    return reinterpret_cast<HRSRC>(const_cast<device::ResourceEntry*>(entry));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    // Nothing is allocated: the result points at the entry's own data, and the const is cast away
    // only to fit HGLOBAL.
    return const_cast<std::byte*>(
        reinterpret_cast<const device::ResourceEntry*>(resource)->data.data());
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        return 0;
    }
    return static_cast<DWORD>(
        reinterpret_cast<const device::ResourceEntry*>(resource)->data.size());
}

// LoadResource already returned an address, so there is nothing left to lock.
LPVOID WINAPI LockResource(HGLOBAL data) {
    return data;
}

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    const auto* entries = entries_of(instance);
    if (entries == nullptr || buffer == nullptr || bufferMax <= 0) {
        return 0;
    }
    auto text = device::find_resource_string(*entries, id);
    if (!text) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Text that is too long is cut without an error. Ten units with a bufferMax of 5 copy 4, put
    // the terminator at index 4 and return 4.
    int count = std::min(static_cast<int>(text->size()), bufferMax - 1);
    std::copy_n(text->data(), count, buffer);
    buffer[count] = 0;
    return count;
}
