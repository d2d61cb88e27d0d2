// Files the device's running programs come from: a program's own file, as the device started it
// (a script program's too, which the host runs through its interpreter), and every library it
// has loaded. The kernel knows the libraries (the files mapped into a process), so the answer
// follows loads and frees without any bookkeeping of ours.
#pragma once

#include "processes.h"

#include <filesystem>
#include <string_view>

namespace device::server {

// Whether a running process of the table runs from, or has a library loaded from, the device
// file at `device_path`; false for a path that names no file.
bool file_in_use(const ProcessTable& processes, const std::filesystem::path& file_system_root,
                 std::u16string_view device_path);

} // namespace device::server
