// Device paths of the file calls, looked up in the device's file system: the entry with its
// host status, or the error number the call reports for the path.
#pragma once

#include "../common/device_files.h"
#include "../common/file_attributes.h"

#include <windows.h>

#include <optional>
#include <string>
#include <sys/stat.h>

namespace device::client {

struct FoundEntry {
    DeviceEntry entry;
    struct stat info {};
    std::string key; // what the device's attribute records know it by
};

// The entry at a path; nothing, with the last error set to what the call reports for the path,
// when the path is bad or its folder is missing.
std::optional<FoundEntry> look_up_or_fail(LPCWSTR path);

// The device's attribute records, of the device this program runs on.
FileAttributeRecords attribute_records();

// Sets the last error and answers FALSE, as a failed file call does.
BOOL fail(DWORD error);

// The error number of a host call's errno.
DWORD error_of(int error);

// Refreshes `found.info` after the entry was created or changed.
bool restat(FoundEntry& found);

} // namespace device::client
