/*
 * Keeps each listing under its own number, with a position that moves on as entries are handed
 * out.
 */
#include "folder_searches.h"

namespace device::client {

std::uint64_t FolderSearches::open(std::vector<FolderEntry> entries) {
    std::uint64_t handle = next_handle_++;
    searches_.emplace(handle, Search{std::move(entries), 1});
    return handle;
}

std::optional<FolderEntry> FolderSearches::next(std::uint64_t search) {
    auto found = searches_.find(search);
    // For a listing of one entry the first call ends here, since 1 >= 1.
    if (found == searches_.end() || found->second.next >= found->second.entries.size()) {
        return std::nullopt;
    }
    return found->second.entries[found->second.next++];
}

} // namespace device::client
