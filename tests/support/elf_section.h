// Reading a host program's sections and symbols, for tests that look at what the build linked
// into a device program (its resources, for example) without running it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tapdock::testing {

// A 64-bit little-endian ELF file read whole into memory: its named sections and the symbols
// of its symbol table.
class ElfFile {
  public:
    // Nothing when the file cannot be read or is no such ELF file.
    static std::optional<ElfFile> read(const std::filesystem::path& path);

    // The file bytes of the named section; nothing for a missing section or one without bytes
    // in the file (.bss).
    std::optional<std::span<const std::byte>> section(std::string_view name) const;
    // The address of the named symbol.
    std::optional<std::uint64_t> symbol(std::string_view name) const;
    // The bytes from the address of symbol `begin` up to that of `end`, both in one section.
    std::optional<std::span<const std::byte>> between_symbols(std::string_view begin,
                                                              std::string_view end) const;

  private:
    struct Section {
        std::string name;
        std::uint32_t type = 0;
        std::uint64_t address = 0;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        std::uint32_t link = 0;
    };
    struct Symbol {
        std::string name;
        std::uint64_t value = 0;
        std::uint16_t section_index = 0;
    };

    bool parse();
    std::span<const std::byte> bytes_of(const Section& section) const;

    std::vector<std::byte> bytes_;
    std::vector<Section> sections_;
    std::vector<Symbol> symbols_;
};

// The compiled resources linked into a device program, as its start-up code finds them.
std::optional<std::vector<std::byte>>
device_program_resources(const std::filesystem::path& program);

} // namespace tapdock::testing
