/*
 * Puts host files onto a device, a single one or a folder's whole tree. push_to_device first lists
 * every copy with its device path and then runs copy_to_device on each; that finds the place in
 * the device's file system, replaces the file through a temporary one and drops the attributes
 * recorded for the path. Nothing is written until the whole source has been looked through.
 */
#include "device_copy.h"

#include "../../platform/common/file_attributes.h"
#include "../../platform/common/text.h"

#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// Writes a file into a device folder whole or not at all: the old file stays until the new one
// is complete.
bool copy_into(int folder, const std::string& name, const fs::path& source) {
    struct stat info {};
    if (stat(source.c_str(), &info) != 0) {
        return false;
    }
    std::ifstream input(source, std::ios::binary);
    if (!input) {
        return false;
    }
    // In the same folder as the target, so that the rename stays within one file system and swaps
    // the file in one step.
    std::string temporary = "." + name + ".part";
    device::UniqueFd output(openat(folder, temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                   info.st_mode & 0777));
    if (!output.valid()) {
        return false;
    }
    char buffer[1 << 16];
    while (input) {
        input.read(buffer, sizeof buffer);
        std::streamsize count = input.gcount();
        // A short write counts as a failure too; the temporary file goes and the old file is
        // untouched.
        if (count > 0 && write(output.get(), buffer, static_cast<std::size_t>(count)) != count) {
            unlinkat(folder, temporary.c_str(), 0);
            return false;
        }
    }
    // openat applied the umask, and a .part file left from an earlier run would have kept its old
    // mode.
    fchmod(output.get(), info.st_mode & 0777);
    // The copy takes the source's time, by which the next start sees that it has not changed.
    timespec times[2] = {info.st_atim, info.st_mtim};
    // Must come after the last write, which would set the modification time to now.
    futimens(output.get(), times);
    output.reset();
    return renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
}

// The device path of a file in a host folder, below the device folder.
std::u16string device_path_below(const std::u16string& folder, const fs::path& relative) {
    // Joins with a backslash unless one is there already: "\Temp" or "\Temp\" with "a/b.txt" both
    // give "\Temp\a\b.txt".
    std::u16string path = folder;
    for (const auto& component : relative) {
        if (path.empty() || path.back() != u'\\') {
            path += u'\\';
        }
        path += device::to_utf16(component.string());
    }
    return path;
}

} // namespace

bool copy_to_device(const device::DeviceLayout& layout, const std::u16string& device_path,
                    const fs::path& source) {
    auto entry =
        device::find_device_entry(layout.file_system(), device_path, device::MissingParent::Create);
    if (!entry) {
        std::cerr << "devsim: " << entry.failure().message << "\n";
        return false;
    }
    if (!copy_into(entry->parent.get(), entry->host_name, source)) {
        std::cerr << "devsim: cannot copy " << source << " onto the device\n";
        return false;
    }
    // A record belongs to the path and not to the file's content, so one made for the replaced
    // file would otherwise apply to the new one.
    if (auto key = device::record_key(device_path);
        !key || !device::FileAttributeRecords(layout.root).forget(*key)) {
        std::cerr << "devsim: cannot update the device's file attributes for "
                  << device::to_utf8(device_path) << "\n";
        return false;
    }
    return true;
}

int push_to_device(const device::DeviceLayout& layout, const fs::path& source,
                   const std::u16string& device_path, bool show_paths) {
    std::error_code error;
    auto status = fs::symlink_status(source, error);
    // symlink_status looks at the link itself, so a link whose target is missing passes here and
    // gets the message for links below.
    if (error || !fs::exists(status)) {
        std::cerr << "devsim: " << source << " does not exist\n";
        return 2;
    }
    // Filled completely before the first copy, so that a link found deep in the tree still means
    // that nothing was copied.
    std::vector<std::pair<fs::path, std::u16string>> copies;
    if (fs::is_symlink(status)) {
        std::cerr << "devsim: " << source << " is a symbolic link: nothing copied\n";
        return 1;
    }
    if (fs::is_directory(status)) {
        for (auto entry = fs::recursive_directory_iterator(source, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (entry->is_symlink()) {
                std::cerr << "devsim: " << source << " holds a symbolic link, "
                          << entry->path().lexically_relative(source) << ": nothing copied\n";
                return 1;
            }
            if (entry->is_regular_file()) {
                // Only regular files are listed; their folders come into being as missing parents
                // in copy_to_device, so an empty folder is not carried over.
                copies.emplace_back(
                    entry->path(),
                    device_path_below(device_path, entry->path().lexically_relative(source)));
            }
        }
        if (error) {
            std::cerr << "devsim: cannot read " << source << ": " << error.message() << "\n";
            return 1;
        }
    } else {
        auto existing = device::host_path_of(layout.file_system(), device_path);
        // A trailing backslash names a folder even if it does not exist yet: a.txt pushed to
        // "\New\" becomes "\New\a.txt", while "\New" alone, if no such folder exists, becomes the
        // file's own name.
        bool into_folder =
            device_path.ends_with(u'\\') || (existing && fs::is_directory(*existing));
        copies.emplace_back(source, into_folder ? device_path_below(device_path, source.filename())
                                                : device_path);
    }
    // Ends at the first failure; files copied before it stay on the device.
    for (const auto& [file, target] : copies) {
        if (!copy_to_device(layout, target, file)) {
            return 1;
        }
        if (show_paths) {
            std::cout << device::to_utf8(target) << "\n";
        }
    }
    return 0;
}

} // namespace devsim
