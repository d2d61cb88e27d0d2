// The folder listings a program has open with FindFirstFileW: each a handle to the entries the
// folder held when the search began, read one at a time by FindNextFileW until FindClose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device::client {

struct FolderEntry {
    std::u16string name;
    std::uint32_t attributes = 0; // FILE_ATTRIBUTE_ flags
    std::uint64_t size = 0;       // in bytes; 0 for a folder
};

class FolderSearches {
  public:
    // A new search over these entries (at least one), the first of them already reported.
    std::uint64_t open(std::vector<FolderEntry> entries);
    // The entry after the last one reported; none when the search is done or unknown.
    std::optional<FolderEntry> next(std::uint64_t search);
    bool holds(std::uint64_t search) const { return searches_.contains(search); }
    bool close(std::uint64_t search) { return searches_.erase(search) == 1; }

  private:
    struct Search {
        std::vector<FolderEntry> entries;
        std::size_t next = 1;
    };
    // Search handles stand apart from the server's kernel-object handles.
    std::uint64_t next_handle_ = 0x7F00'0000;
    std::map<std::uint64_t, Search> searches_;
};

} // namespace device::client
