// The compiled resources of a module, in the form the resource compiler writes (.res): a
// sequence of entries, each a header (type, name, language) and its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace device {

// A resource type or name: a number, or a text (compared without regard to case).
using ResourceName = std::variant<std::uint16_t, std::u16string>;

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::span<const std::byte> data;
};

// Nothing when the bytes are not a well-formed resource file.
std::optional<std::vector<ResourceEntry>> parse_resource_file(std::span<const std::byte> bytes);

bool same_resource_name(const ResourceName& left, const ResourceName& right);

const ResourceEntry* find_resource(const std::vector<ResourceEntry>& entries,
                                   const ResourceName& type, const ResourceName& name);

// String `id` of a module's string table, if it has one.
std::optional<std::u16string> find_resource_string(const std::vector<ResourceEntry>& entries,
                                                   std::uint32_t id);

} // namespace device
