// A package's files, by their names in it, read whole before anything is installed: from a CAB
// archive (the device's package format) or from a folder of the device (for development). An
// archive that is damaged anywhere (a truncated or corrupted file) gives no contents at all.
#pragma once

#include "device_file_operations.h"

#include "common/result.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace device::installer {

// The most a package may hold, packed or unpacked.
inline constexpr std::size_t maximum_package_size = 64u << 20;

class PackageContents {
  public:
    void add(const std::string& name, std::string bytes);
    // A file's bytes by its name, which is matched without regard to case; null when missing.
    const std::string* find(std::string_view name) const;

  private:
    std::map<std::u16string, std::string> files_; // by folded name
};

Result<PackageContents> read_cabinet(const std::string& archive);
// The regular files directly in a device folder.
Result<PackageContents> read_folder_package(const DeviceFiles& files, std::u16string_view folder);

} // namespace device::installer
