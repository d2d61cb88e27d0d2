/*
 * Keeps the open files in a map by handle and answers sharing questions from it. open does not
 * check sharing itself, so may_share has to be asked beforehand.
 */
#include "open_files.h"

#include "../include/device_constants.h"

namespace device::client {

namespace {

// The sharing an access needs of the handles already open.
std::uint32_t sharing_needed(std::uint32_t access) {
    return ((access & GENERIC_READ) != 0 ? FILE_SHARE_READ : 0u) |
           ((access & GENERIC_WRITE) != 0 ? FILE_SHARE_WRITE : 0u);
}

} // namespace

std::uint64_t OpenFiles::open(OpenFile file) {
    std::uint64_t handle = next_handle_;
    // Handles only go up, so a closed one is not given out again.
    next_handle_ += 4;
    files_.emplace(handle, std::move(file));
    return handle;
}

OpenFile* OpenFiles::find(std::uint64_t handle) {
    auto found = files_.find(handle);
    return found == files_.end() ? nullptr : &found->second;
}

bool OpenFiles::may_share(const FileIdentity& identity, std::uint32_t access,
                          std::uint32_t share) const {
    for (const auto& [handle, file] : files_) {
        if (file.identity != identity) {
            continue;
        }
        std::uint32_t wanted = sharing_needed(access);
        std::uint32_t held = sharing_needed(file.access);
        // Both directions must hold. If a file is open for GENERIC_READ with FILE_SHARE_READ, a
        // new GENERIC_WRITE open wants FILE_SHARE_WRITE, which is not in file.share, and is
        // refused.
        if ((file.share & wanted) != wanted || (share & held) != held) {
            return false;
        }
    }
    return true;
}

} // namespace device::client
