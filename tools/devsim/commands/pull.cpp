// Copying a file or folder off the device. The device path is looked up as every device path is
// (device_files.h): a path that would leave the device's file system does not exist. Inside a
// pulled folder every entry is opened without following links, and a symbolic link, which is
// no file of the device, is left out.
#include "files.h"
#include "../device/requests.h"

#include "../../../platform/common/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// What a file system entry that is neither a file nor a folder is, for the message that leaves
// it out.
std::string kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device node";
    }
    return "neither a file nor a folder";
}

// Copies what is left to read of `source` to `output`; `target` names the output in messages.
bool copy_bytes(int source, int output, const std::string& target, const std::string& name) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            report("cannot read the device's copy of " + name + ": " + std::strerror(errno));
            return false;
        }
        if (got == 0) {
            return true;
        }
        for (ssize_t sent = 0; sent < got;) {
            ssize_t wrote = write(output, buffer + sent, static_cast<std::size_t>(got - sent));
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                report("cannot write " + target + ": " + std::strerror(errno));
                return false;
            }
            sent += wrote;
        }
    }
}

bool copy_file_out(int source, const struct stat& info, const fs::path& target) {
    // Never through a link that is already there: it could point anywhere on the host.
    device::UniqueFd output(open(target.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                 info.st_mode & 0777));
    if (!output.valid()) {
        report("cannot write " + target.string() + ": " +
               (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno)));
        return false;
    }
    return copy_bytes(source, output.get(), target.string(), target.filename().string());
}

// `pull FILE -`: the device file's bytes on standard output, and nothing else there.
int pull_to_output(const device::DeviceEntry& entry, const std::string& device_path) {
    // Without waiting: a FIFO would otherwise keep the open waiting for a writer.
    device::UniqueFd file(openat(entry.parent.get(), entry.host_name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        report(device_path + " is not a file: pull DEVICE-PATH - writes only a file to standard "
                             "output");
        return 1;
    }
    return copy_bytes(file.get(), STDOUT_FILENO, "standard output", device_path) ? 0 : 1;
}

bool copy_entry_out(int parent, const std::string& name, const fs::path& target, bool asked);

bool copy_folder_out(int folder, const fs::path& target) {
    std::error_code error;
    fs::create_directory(target, error);
    if (error || fs::symlink_status(target, error).type() != fs::file_type::directory) {
        report(
            "cannot make the folder " + target.string() +
            (fs::is_symlink(fs::symlink_status(target, error)) ? ": it is a symbolic link" : ""));
        return false;
    }
    // The listing gets a descriptor of its own: closedir closes it.
    DIR* listing = fdopendir(dup(folder));
    if (listing == nullptr) {
        report("cannot list the device folder for " + target.string());
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(listing);
    for (const auto& name : names) {
        if (!copy_entry_out(folder, name, target / name, false)) {
            return false;
        }
    }
    return true;
}

// A file or folder of the device folder `parent`. A link or a socket is skipped; anything else
// that is no file (a FIFO) is left out with a word, or refused when it is what was asked for.
bool copy_entry_out(int parent, const std::string& name, const fs::path& target, bool asked) {
    device::UniqueFd entry(
        openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!entry.valid()) {
        return errno == ELOOP || errno == ENXIO; // a link, a socket: not the device's
    }
    struct stat info {};
    if (fstat(entry.get(), &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        return copy_folder_out(entry.get(), target);
    }
    if (S_ISREG(info.st_mode)) {
        return copy_file_out(entry.get(), info, target);
    }
    report(name + " on the device is " + kind_of(info.st_mode) +
           (asked ? ", which cannot be pulled" : ": left out"));
    return !asked;
}

} // namespace

std::string device_path_hint(const std::string& device_path) {
    if (device_path.starts_with("\\")) {
        return "";
    }
    return "; a device path begins with a backslash, which the shell takes away unless the path "
           "is quoted: '\\My Documents'";
}

int pull(const fs::path& root, const std::string& device_path, const fs::path& host_path) {
    device::DeviceLayout layout{root};
    if (!fs::is_directory(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    auto path = device::to_utf16(device_path);
    auto components = device::split_device_path(path);
    if (!components) {
        report(device_path + ": " + components.failure().message);
        return 1;
    }
    if (host_path == "-") {
        auto entry = device::find_device_entry(layout.file_system(), path);
        if (!entry || !entry->exists) {
            report("no file " + device_path + " on the device" + device_path_hint(device_path));
            return 1;
        }
        return pull_to_output(*entry, device_path);
    }
    std::error_code error;
    // A copy into the device's own files would copy itself again and again.
    auto device_files = fs::canonical(layout.file_system(), error);
    auto target_path = fs::weakly_canonical(fs::absolute(host_path), error);
    auto [inside, rest] = std::mismatch(device_files.begin(), device_files.end(),
                                        target_path.begin(), target_path.end());
    if (!error && inside == device_files.end()) {
        report("HOST-PATH " + host_path.string() + " is inside the device's file system");
        return 2;
    }
    if (fs::is_symlink(fs::symlink_status(host_path, error))) {
        report("HOST-PATH " + host_path.string() + " is a symbolic link: nothing written");
        return 1;
    }
    bool into_folder = fs::is_directory(host_path, error);
    if (components->empty()) {
        // The whole file system: its contents go into HOST-PATH.
        device::UniqueFd top(
            open(layout.file_system().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return top.valid() && copy_folder_out(top.get(), host_path) ? 0 : 1;
    }
    auto entry = device::find_device_entry(layout.file_system(), path);
    if (!entry) {
        report(device_path + ": " + entry.failure().message);
        return 1;
    }
    if (!entry->exists) {
        report("no file or folder " + device_path + " on the device" +
               device_path_hint(device_path));
        return 1;
    }
    fs::path target = into_folder ? host_path / entry->host_name : host_path;
    if (!copy_entry_out(entry->parent.get(), entry->host_name, target, true)) {
        report("cannot pull " + device_path);
        return 1;
    }
    std::cout << "pulled " << device_path << " to " << target.string() << "\n";
    return 0;
}

} // namespace devsim
