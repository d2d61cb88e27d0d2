/*
 * Splits a compiled resource file into its entries and looks them up by type and name.
 * parse_resource_file checks each entry's sizes against the bytes left, reads the header through a
 * Cursor, and steps to the next entry. The lookups work on the resulting list: find_resource scans
 * it in order, and find_resource_string uses that scan to find a string's block and then walks the
 * block. Malformed input gives nothing at all, not the entries read so far.
 */
#include "resource_file.h"

#include "text.h"

#include <cstring>

namespace device {

namespace {

constexpr std::uint16_t string_table_type = 6;

class Cursor {
  public:
    Cursor(std::span<const std::byte> bytes, std::size_t offset) : bytes_(bytes), offset_(offset) {}
    bool read(void* target, std::size_t size) {
        if (offset_ + size > bytes_.size()) {
            return false;
        }
        std::memcpy(target, bytes_.data() + offset_, size);
        offset_ += size;
        return true;
    }
    // A name is either 0xFFFF followed by a number, or UTF-16 text ended by a zero unit. In the
    // text form the unit already read is the first character, so an immediate zero gives an empty
    // name.
    std::optional<ResourceName> name() {
        std::uint16_t first = 0;
        if (!read(&first, 2)) {
            return std::nullopt;
        }
        if (first == 0xFFFF) {
            std::uint16_t number = 0;
            if (!read(&number, 2)) {
                return std::nullopt;
            }
            return ResourceName{number};
        }
        std::u16string text;
        for (std::uint16_t unit = first; unit != 0;) {
            text.push_back(static_cast<char16_t>(unit));
            if (!read(&unit, 2)) {
                return std::nullopt;
            }
        }
        return ResourceName{text};
    }
    // Rounds up to a multiple of four counted from base, the entry's start: 18 bytes into the
    // entry becomes 20, and 20 stays.
    void align(std::size_t base) { offset_ = base + ((offset_ - base + 3) & ~std::size_t{3}); }
    std::size_t offset() const { return offset_; }

  private:
    std::span<const std::byte> bytes_;
    std::size_t offset_;
};

} // namespace

std::optional<std::vector<ResourceEntry>> parse_resource_file(std::span<const std::byte> bytes) {
    std::vector<ResourceEntry> entries;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < 8) {
            return std::nullopt;
        }
        std::uint32_t data_size = 0, header_size = 0;
        std::memcpy(&data_size, bytes.data() + offset, 4);
        std::memcpy(&header_size, bytes.data() + offset + 4, 4);
        // The header size is checked first, so the subtraction in the data check cannot wrap. The
        // minimum of 16 also means that every pass moves forward.
        if (header_size < 16 || header_size > bytes.size() - offset ||
            data_size > bytes.size() - offset - header_size) {
            return std::nullopt;
        }
        Cursor cursor(bytes, offset + 8);
        auto type = cursor.name();
        auto name = type ? cursor.name() : std::nullopt;
        if (!type || !name) {
            return std::nullopt;
        }
        cursor.align(offset);
        std::uint32_t data_version = 0;
        std::uint16_t memory_flags = 0, language = 0;
        if (!cursor.read(&data_version, 4) || !cursor.read(&memory_flags, 2) ||
            !cursor.read(&language, 2)) {
            return std::nullopt;
        }
        // The data starts where the header size says, not where the cursor stopped.
        auto data = bytes.subspan(offset + header_size, data_size);
        // The file starts with an empty entry of type 0 that marks it as 32-bit.
        bool marker =
            std::holds_alternative<std::uint16_t>(*type) && std::get<std::uint16_t>(*type) == 0;
        if (!marker) {
            entries.push_back(ResourceEntry{*type, *name, language, data});
        }
        // Data is padded to four bytes, so 10 bytes take up 12. If the last entry lacks its
        // padding, the offset lands past the end and the loop simply stops.
        offset += header_size + ((data_size + 3) & ~std::uint32_t{3});
    }
    return entries;
}

bool same_resource_name(const ResourceName& left, const ResourceName& right) {
    // A number never equals a text, even when the text spells that number.
    if (left.index() != right.index()) {
        return false;
    }
    if (std::holds_alternative<std::uint16_t>(left)) {
        return std::get<std::uint16_t>(left) == std::get<std::uint16_t>(right);
    }
    return equal_ignoring_case(std::get<std::u16string>(left), std::get<std::u16string>(right));
}

// The first match wins, whatever its language. The pointer is into the caller's vector and holds
// only until that vector changes or goes.
const ResourceEntry* find_resource(const std::vector<ResourceEntry>& entries,
                                   const ResourceName& type, const ResourceName& name) {
    for (const auto& entry : entries) {
        if (same_resource_name(entry.type, type) && same_resource_name(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<std::u16string> find_resource_string(const std::vector<ResourceEntry>& entries,
                                                   std::uint32_t id) {
    // Larger ids must stop here, as the block number is narrowed to 16 bits: 0x100000 would wrap
    // round to block 1.
    if (id > 0xFFFF) {
        return std::nullopt;
    }
    // Strings are stored in blocks of 16, numbered from 1. Id 37 is in block (37 >> 4) + 1 = 3, at
    // position 37 & 15 = 5.
    auto block = static_cast<std::uint16_t>((id >> 4) + 1);
    const ResourceEntry* table =
        find_resource(entries, ResourceName{string_table_type}, ResourceName{block});
    if (table == nullptr) {
        return std::nullopt;
    }
    std::size_t offset = 0;
    // Strings vary in length, so the ones before the wanted position are stepped over one by one.
    // Each is a count of 16-bit units followed by the units, with no terminator.
    for (std::uint32_t index = 0; index <= (id & 15); ++index) {
        std::uint16_t length = 0;
        if (offset + 2 > table->data.size()) {
            return std::nullopt;
        }
        std::memcpy(&length, table->data.data() + offset, 2);
        offset += 2;
        if (offset + std::size_t{length} * 2 > table->data.size()) {
            return std::nullopt;
        }
        if (index == (id & 15)) {
            // A zero length marks an unused position in the block, so it is reported as no string.
            if (length == 0) {
                return std::nullopt;
            }
            std::u16string text(length, u'\0');
            std::memcpy(text.data(), table->data.data() + offset, std::size_t{length} * 2);
            return text;
        }
        offset += std::size_t{length} * 2;
    }
    return std::nullopt;
}

} // namespace device
