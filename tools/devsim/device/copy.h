// Copying host files onto a device, as a desktop sync tool would: no installer is involved.
#pragma once

#include "../../../platform/common/device_files.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace devsim {

// Copies what `input` holds, which stat said is `size` bytes, to the empty file `output`, holes
// left holes: false, said on stderr, when reading or writing fails, the copy is interrupted, or
// the file grows past that size while it is read.
bool copy_file_data(int input, int output, off_t size, const std::filesystem::path& source);

// Writes the host file at the device path (missing folders are made) whole or not at all: the
// old file stays until the new one is complete. The copy keeps the source's mode and time, and
// is a new file to the device: an archive, whatever was kept for the file it replaced. Reports
// on stderr and gives false when it cannot.
bool copy_to_device(const device::DeviceLayout& layout, const std::u16string& device_path,
                    const std::filesystem::path& source);

// Copies a host file, or a host folder's files and folders, to the device path: a file into the
// folder the path names when it names one or ends in a backslash, else as that file; a folder's
// contents into that folder. A folder that holds a symbolic link is refused whole, as a link
// would bring onto the device whatever it points to. With `show_paths`, prints each device
// path written. A copy onto a file that `in_use` says a running program uses is refused whole,
// as the device refuses to replace such a file. Gives the tool's exit code.
int push_to_device(const device::DeviceLayout& layout, const std::filesystem::path& source,
                   const std::u16string& device_path, bool show_paths,
                   const std::function<bool(const std::u16string&)>& in_use = {});

} // namespace devsim
