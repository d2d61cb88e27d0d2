/*
 * Tells whether a live process of the table runs from a device file or has it mapped. The device
 * path becomes a host path, and that a device and inode pair, which is compared with the program
 * file recorded for each process and then with what /proc shows. Nothing is kept between calls, so
 * an answer holds only for the moment it was read.
 */
#include "files_in_use.h"

#include "../../common/device_files.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace device::server {

namespace {

bool same_file(const struct stat& info, const FileIdentity& file) {
    return info.st_dev == file.device && info.st_ino == file.inode;
}

// A line of /proc/PID/maps: "ADDRESSES PERMISSIONS OFFSET MAJOR:MINOR INODE [PATH]", numbers of
// the device in hexadecimal.
bool maps_file(const std::string& line, const FileIdentity& file) {
    std::istringstream fields(line);
    std::string addresses, permissions, offset, device_numbers;
    unsigned long long inode = 0;
    // Anonymous memory, such as the heap, has inode 0 and no file behind it.
    if (!(fields >> addresses >> permissions >> offset >> device_numbers >> inode) || inode == 0) {
        return false;
    }
    std::size_t colon = device_numbers.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    unsigned long major_number = 0;
    unsigned long minor_number = 0;
    const char* text = device_numbers.data();
    // For "fd:01" the colon is at index 2: the first range gives 253, the second 1.
    if (std::from_chars(text, text + colon, major_number, 16).ec != std::errc{} ||
        std::from_chars(text + colon + 1, text + device_numbers.size(), minor_number, 16).ec !=
            std::errc{}) {
        return false;
    }
    return inode == file.inode && major_number == major(file.device) &&
           minor_number == minor(file.device);
}

bool process_uses(pid_t pid, const FileIdentity& file) {
    std::string process = "/proc/" + std::to_string(pid);
    struct stat program {};
    // When this fails, for instance because the process has just gone, the maps are still tried;
    // if they do not open either, the answer is false.
    if (stat((process + "/exe").c_str(), &program) == 0 && same_file(program, file)) {
        return true;
    }
    std::ifstream maps(process + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (maps_file(line, file)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool file_in_use(const ProcessTable& processes, const std::filesystem::path& file_system_root,
                 std::u16string_view device_path) {
    auto host = host_path_of(file_system_root, device_path);
    struct stat info {};
    // lstat does not follow a symbolic link at the end of the path, so a link counts as no regular
    // file.
    if (!host || lstat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    FileIdentity file{info.st_dev, info.st_ino};
    for (const auto& [pid, process] : processes.all()) {
        if (!process.ended && (process.program_file == file || process_uses(pid, file))) {
            return true;
        }
    }
    return false;
}

} // namespace device::server
