// The attributes the device keeps for its files and folders (read-only, hidden, system, archive),
// in its own records under its root, so that they hold whichever host user runs the device and
// whatever the host's permissions say. An entry is known by its host file's identity (device
// and inode), which a rename keeps: a renamed file keeps its attributes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace device {

using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

inline FileIdentity identity_of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The attributes that a program may set and the records keep.
constexpr std::uint32_t kept_attributes = 0x1 | 0x2 | 0x4 | 0x20;

class FileAttributeRecords {
  public:
    // The records of the device whose root this is (ROOT/attributes).
    explicit FileAttributeRecords(const std::filesystem::path& device_root);

    // What the device reports for an entry: a folder is a directory with what was set on it; a
    // file none were set on is an archive, as every new file is; one with none left is normal.
    std::uint32_t attributes_of(const struct stat& info) const;
    // The same for many entries of one listing, from one reading of the records.
    std::map<FileIdentity, std::uint32_t> read_all() const;
    static std::uint32_t reported(const struct stat& info, std::optional<std::uint32_t> kept);

    bool is_read_only(const struct stat& info) const;
    // Keeps the given attributes (of kept_attributes) for the entry; false when the records
    // cannot be written.
    bool set(const struct stat& info, std::uint32_t attributes) const;
    // A new or removed entry: its host inode may be reused, and carries nothing over.
    bool forget(const struct stat& info) const;

  private:
    bool change(const FileIdentity& identity, std::optional<std::uint32_t> attributes) const;
    std::filesystem::path records_;
};

} // namespace device
