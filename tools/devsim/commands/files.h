// The device tool's commands that copy files to and from a device and install and remove
// packages. Each returns the tool's exit code: 0 on success, 1 when the device
// refused or failed, 2 for a wrong use of the tool.
#pragma once

#include <filesystem>
#include <string>

namespace devsim {

// Copies a device file or folder to the host: into HOST-PATH when that is a folder, else as it.
int pull(const std::filesystem::path& root, const std::string& device_path,
         const std::filesystem::path& host_path);
// The entries of a device folder, or the one file, with their sizes and the attributes the device
// reports for them, by name.
int list_device_files(const std::filesystem::path& root, const std::string& device_path, bool json);
// Hands a CAB archive or a package folder to the device's installer; prints the installer's pid.
int install_package(const std::filesystem::path& root, const std::filesystem::path& package);
// Asks the device's installer to remove the installed application; prints the installer's pid.
int uninstall_application(const std::filesystem::path& root, const std::string& name);
// What a message about a device path adds when the path given does not begin with a backslash:
// that the shell takes an unquoted one away. Nothing for a path that begins with one.
std::string device_path_hint(const std::string& device_path);
// Copies host files onto the device without the installer; with `show_paths`, prints each
// device path written.
int push_files(const std::filesystem::path& root, const std::filesystem::path& source,
               const std::string& device_path, bool show_paths = true);

} // namespace devsim
