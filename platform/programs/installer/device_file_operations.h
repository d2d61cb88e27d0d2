// The installer's work on the device's files: whole files read and written, folders made and
// removed. Every path is a device path, looked up without following links, so nothing outside
// the device's file system is touched. A file written or made is new to the device, and one
// removed takes what the device kept of it along: nothing kept for an earlier entry of the same
// path carries over.
#pragma once

#include "common/device_files.h"
#include "common/file_attributes.h"
#include "common/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace device::installer {

class DeviceFiles {
  public:
    explicit DeviceFiles(const DeviceLayout& layout)
        : root_(layout.file_system()), records_(layout.root) {}

    bool is_folder(std::u16string_view path) const;
    // A regular file's bytes, at most `limit` of them (more is a failure).
    Result<std::string> read(std::u16string_view path, std::size_t limit) const;
    // The names of a folder's regular files.
    Result<std::vector<std::string>> files_in(std::u16string_view folder) const;
    // Writes the file whole or not at all; its folder must exist.
    Result<bool> write(std::u16string_view path, std::string_view bytes) const;
    // Makes the folder and any missing folder above it.
    Result<bool> make_folder(std::u16string_view path) const;
    // Removes a file; a missing one is no failure.
    Result<bool> remove(std::u16string_view path) const;
    // Removes a folder if it is empty.
    bool remove_empty_folder(std::u16string_view path) const;

  private:
    // Drops what the device kept of the entry at the path and under it.
    void forget(std::u16string_view path) const;

    std::filesystem::path root_;
    FileAttributeRecords records_;
};

} // namespace device::installer
