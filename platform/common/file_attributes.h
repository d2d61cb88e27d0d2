// The attributes the device keeps for its files and folders (read-only, hidden, system, archive),
// in its own records under its root, so that they hold whichever host user runs the device and
// whatever the host's permissions say. An entry is known by its device path, each name folded as
// the device compares names: the records move with a rename and go with a removal, and a tool
// that replaces the host file underneath (a copy, a restored snapshot) leaves them pointing at
// the same entry.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace device {

// The host file an open handle is of (device and inode): what sharing is checked against.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

inline FileIdentity identity_of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The attributes that a program may set and the records keep.
constexpr std::uint32_t kept_attributes = 0x1 | 0x2 | 0x4 | 0x20;

// The key of an entry in the records: "\" and each name of its device path folded as the device
// compares names ("\temp\kept.txt"); the root folder's is empty. None for a path that is no
// device path.
std::optional<std::string> record_key(std::u16string_view device_path);

class FileAttributeRecords {
  public:
    // What is kept, by key.
    using Records = std::map<std::string, std::uint32_t, std::less<>>;

    // The records of the device whose root this is (ROOT/attributes).
    explicit FileAttributeRecords(const std::filesystem::path& device_root);

    // What the device reports for an entry: a folder is a directory with what was set on it; a
    // file none were set on is an archive, as every new file is; one with none left is normal.
    std::uint32_t attributes_of(std::string_view key, const struct stat& info) const;
    // Every record, for many entries of one listing from one reading.
    std::shared_ptr<const Records> read_all() const;
    static std::uint32_t reported(const struct stat& info, const Records& records,
                                  std::string_view key);

    bool is_read_only(std::string_view key, const struct stat& info) const;
    // Keeps the given attributes (of kept_attributes) for the entry; false when the records
    // cannot be written.
    bool set(std::string_view key, const struct stat& info, std::uint32_t attributes) const;
    // A new or removed entry: nothing kept for its path, or for anything under it, carries over.
    bool forget(std::string_view key) const;
    // An entry renamed: what is kept for it and for everything under it moves to the new path,
    // in place of whatever was kept there.
    bool move(std::string_view from, std::string_view to) const;
    // A device erased: none are kept.
    bool clear() const;

  private:
    bool change(const std::function<bool(Records&)>& edit) const;
    std::filesystem::path records_;
};

} // namespace device
