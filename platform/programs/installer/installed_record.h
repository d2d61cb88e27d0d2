// What the installer keeps of an installed application, in \Windows\AppMgr\NAME\: the record
// "installed.xml" (the install folder, the folders and files it made) and a copy of the setup
// library, which the removal calls again.
#pragma once

#include "common/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace device::installer {

struct InstalledRecord {
    std::u16string application;
    std::u16string install_folder;       // as the setup library was given it
    std::u16string setup_library;        // its file name in the record's folder; empty for none
    std::vector<std::u16string> folders; // in the order they were made
    std::vector<std::u16string> files;
    // Written before the removal calls the setup library: a record that still says so is of a
    // removal the library ended, which the next removal finishes without calling it again.
    bool removal_started = false;
};

// \Windows\AppMgr\NAME
std::u16string record_folder(std::u16string_view application);
std::u16string record_path(std::u16string_view application);

std::string write_installed_record(const InstalledRecord& record);
Result<InstalledRecord> read_installed_record(std::string_view xml);

} // namespace device::installer
