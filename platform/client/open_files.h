// The files a program has open with CreateFileW: each handle's descriptor, the access it was
// opened for and the sharing it allows, until CloseHandle.
#pragma once

#include "../common/file_attributes.h"
#include "../common/unique_fd.h"
#include "../protocol/program_requests.h"

#include <cstdint>
#include <map>

namespace device::client {

struct OpenFile {
    UniqueFd fd;
    std::uint32_t access = 0; // GENERIC_ flags
    std::uint32_t share = 0;  // FILE_SHARE_ flags
    FileIdentity identity;
    // What the device tool's faults made of the storage as the file was opened for writing.
    protocol::FileWriteState storage = protocol::FileWriteState::Writable;
};

class OpenFiles {
  public:
    std::uint64_t open(OpenFile file);
    OpenFile* find(std::uint64_t handle);
    bool close(std::uint64_t handle) { return files_.erase(handle) == 1; }
    // Whether the program's open handles of this file let a new one open with this access and
    // sharing: each side's access must be one the other side shares.
    bool may_share(const FileIdentity& identity, std::uint32_t access, std::uint32_t share) const;

  private:
    // File handles stand apart from the server's kernel-object handles and from searches.
    std::uint64_t next_handle_ = 0x7E00'0000;
    std::map<std::uint64_t, OpenFile> files_;
};

} // namespace device::client
