/*
 * Reads a 64-bit little-endian ELF file into memory once and answers lookups of sections and
 * symbols from that copy. ElfFile::read loads the bytes and runs parse, which checks the headers
 * and fills the section and symbol lists; a file that fails these checks yields no object. Byte
 * lookups then go through bytes_of, which relies on the ranges parse has checked. The spans they
 * return point into the object's own bytes and must not outlive it, so device_program_resources
 * copies what it returns.
 */
#include "elf_section.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace tapdock::testing {

namespace {

constexpr std::uint32_t section_type_symbol_table = 2;
constexpr std::uint32_t section_type_no_bits = 8;
constexpr std::size_t file_header_size = 64;
constexpr std::size_t section_header_size = 64;
constexpr std::size_t symbol_size = 24;

// The offset is subtracted from the size rather than added to, so a huge offset cannot wrap round
// and pass. With 10 bytes and offset 8, a 4-byte value fails because only 2 bytes remain, and
// `value` is left as it was.
template <typename Value>
bool read_at(std::span<const std::byte> bytes, std::uint64_t offset, Value& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Value)) {
        return false;
    }
    std::memcpy(&value, bytes.data() + offset, sizeof(Value));
    return true;
}

// A zero-terminated name at `offset` of a string table.
std::optional<std::string> name_at(std::span<const std::byte> table, std::uint64_t offset) {
    if (offset >= table.size()) {
        return std::nullopt;
    }
    const char* start = reinterpret_cast<const char*>(table.data() + offset);
    std::size_t length = ::strnlen(start, table.size() - offset);
    // strnlen stops at the table's end, so a length equal to what remains means there is no
    // terminator. In a 7-byte table holding a zero, ".text" and a zero, offset 1 leaves 6 bytes
    // and gives length 5, a proper name.
    if (length == table.size() - offset) {
        return std::nullopt;
    }
    return std::string(start, length);
}

} // namespace

std::optional<ElfFile> ElfFile::read(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    ElfFile file;
    std::vector<char> text((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    file.bytes_.resize(text.size());
    std::memcpy(file.bytes_.data(), text.data(), text.size());
    if (!file.parse()) {
        return std::nullopt;
    }
    return file;
}

bool ElfFile::parse() {
    std::span<const std::byte> bytes(bytes_);
    const unsigned char magic[] = {0x7F, 'E', 'L', 'F', 2 /* 64-bit */, 1 /* little-endian */};
    if (bytes.size() < file_header_size || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        return false;
    }
    std::uint64_t table_offset = 0;
    std::uint16_t entry_size = 0, count = 0, names_index = 0;
    // The headers are walked in 64-byte steps below, so another entry size is refused. The index
    // of the section that holds the names must be below the count, which also refuses a file
    // without sections.
    if (!read_at(bytes, 0x28, table_offset) || !read_at(bytes, 0x3A, entry_size) ||
        !read_at(bytes, 0x3C, count) || !read_at(bytes, 0x3E, names_index) ||
        entry_size != section_header_size || names_index >= count) {
        return false;
    }
    std::vector<std::uint32_t> name_offsets;
    for (std::uint16_t index = 0; index < count; ++index) {
        std::uint64_t header = table_offset + std::uint64_t{index} * section_header_size;
        Section section;
        std::uint32_t name_offset = 0;
        if (!read_at(bytes, header, name_offset) || !read_at(bytes, header + 4, section.type) ||
            !read_at(bytes, header + 16, section.address) ||
            !read_at(bytes, header + 24, section.offset) ||
            !read_at(bytes, header + 32, section.size) ||
            !read_at(bytes, header + 40, section.link)) {
            return false;
        }
        // A section without bytes in the file may state a size larger than the file. The range of
        // every other section is checked here, because bytes_of takes its subspan unchecked.
        if (section.type != section_type_no_bits &&
            (section.offset > bytes.size() || bytes.size() - section.offset < section.size)) {
            return false;
        }
        name_offsets.push_back(name_offset);
        sections_.push_back(section);
    }
    // Names wait until all headers are read, because the table that holds them is itself one of
    // the sections. name_offsets runs parallel to sections_. One unreadable section name rejects
    // the file, while an unreadable symbol name below only drops that symbol.
    std::span<const std::byte> names = bytes_of(sections_[names_index]);
    for (std::size_t index = 0; index < sections_.size(); ++index) {
        auto name = name_at(names, name_offsets[index]);
        if (!name) {
            return false;
        }
        sections_[index].name = *name;
    }
    for (const Section& table : sections_) {
        if (table.type != section_type_symbol_table || table.link >= sections_.size()) {
            continue;
        }
        std::span<const std::byte> entries = bytes_of(table);
        std::span<const std::byte> symbol_names = bytes_of(sections_[table.link]);
        // Only whole entries are visited, so the reads in the loop cannot fail: 50 bytes give
        // entries at 0 and 24, and the last 2 bytes are ignored.
        for (std::size_t offset = 0; offset + symbol_size <= entries.size();
             offset += symbol_size) {
            std::uint32_t name_offset = 0;
            Symbol symbol;
            read_at(entries, offset, name_offset);
            read_at(entries, offset + 6, symbol.section_index);
            read_at(entries, offset + 8, symbol.value);
            if (auto name = name_at(symbol_names, name_offset)) {
                symbol.name = *name;
                symbols_.push_back(symbol);
            }
        }
    }
    return true;
}

std::span<const std::byte> ElfFile::bytes_of(const Section& section) const {
    if (section.type == section_type_no_bits) {
        return {};
    }
    return std::span<const std::byte>(bytes_).subspan(section.offset, section.size);
}

std::optional<std::span<const std::byte>> ElfFile::section(std::string_view name) const {
    for (const Section& section : sections_) {
        if (section.name == name && section.type != section_type_no_bits) {
            return bytes_of(section);
        }
    }
    return std::nullopt;
}

// When several symbols share a name the first in the table wins, whereas between_symbols takes the
// last.
std::optional<std::uint64_t> ElfFile::symbol(std::string_view name) const {
    for (const Symbol& symbol : symbols_) {
        if (symbol.name == name) {
            return symbol.value;
        }
    }
    return std::nullopt;
}

std::optional<std::span<const std::byte>> ElfFile::between_symbols(std::string_view begin,
                                                                   std::string_view end) const {
    const Symbol* first = nullptr;
    const Symbol* last = nullptr;
    for (const Symbol& symbol : symbols_) {
        first = symbol.name == begin ? &symbol : first;
        last = symbol.name == end ? &symbol : last;
    }
    if (first == nullptr || last == nullptr || first->section_index != last->section_index ||
        first->section_index >= sections_.size() || last->value < first->value) {
        return std::nullopt;
    }
    const Section& section = sections_[first->section_index];
    // `end` may lie exactly at the section's end, one past its last byte. For a section at 0x1000
    // with symbols at 0x1040 and 0x1100, the result starts 0x40 into the section and is 0xC0 bytes
    // long.
    if (section.type == section_type_no_bits || first->value < section.address ||
        last->value > section.address + section.size) {
        return std::nullopt;
    }
    return bytes_of(section).subspan(first->value - section.address, last->value - first->value);
}

std::optional<std::vector<std::byte>>
device_program_resources(const std::filesystem::path& program) {
    auto file = ElfFile::read(program);
    if (!file) {
        return std::nullopt;
    }
    auto resources =
        file->between_symbols("device_module_resources_begin", "device_module_resources_end");
    if (!resources) {
        return std::nullopt;
    }
    return std::vector<std::byte>(resources->begin(), resources->end());
}

} // namespace tapdock::testing
