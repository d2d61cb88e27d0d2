#include "copy.h"

#include "../../../platform/common/file_attributes.h"
#include "../../../platform/common/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// The signal (SIGINT, SIGTERM or SIGHUP) that came while a copy ran: the copy stops and takes its
// part file away, and then the signal does what it would have done.
volatile std::sig_atomic_t interrupted = 0;

// Turns the signals that would end the tool in the middle of a copy into `interrupted`, for as
// long as it lives; reads and writes are not restarted, so the copy hears at once.
class InterruptWatch {
  public:
    InterruptWatch() {
        struct sigaction noted {};
        noted.sa_handler = [](int signal) { interrupted = signal; };
        sigemptyset(&noted.sa_mask);
        for (std::size_t index = 0; index < std::size(signals_); ++index) {
            sigaction(signals_[index], &noted, &earlier_[index]);
        }
    }
    ~InterruptWatch() {
        for (std::size_t index = 0; index < std::size(signals_); ++index) {
            sigaction(signals_[index], &earlier_[index], nullptr);
        }
        if (int signal = interrupted; signal != 0) {
            interrupted = 0;
            raise(signal);
        }
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

  private:
    static constexpr int signals_[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction earlier_[std::size(signals_)]{};
};

// Writes the bytes [from, to) of `input` at the same place of `output`; false when reading or
// writing fails, the copy is interrupted, or the file grows past `size` while it is read. `to`
// is where the file ended when it was read short.
bool copy_range(int input, int output, off_t from, off_t& to, off_t size, const fs::path& source) {
    char buffer[1 << 16];
    for (off_t at = from; at < to;) {
        if (interrupted) {
            std::cerr << "devsim: interrupted while copying " << source << "\n";
            return false;
        }
        std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(to - at, sizeof buffer));
        ssize_t got = pread(input, buffer, wanted, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::cerr << "devsim: cannot read " << source << ": " << std::strerror(errno) << "\n";
            return false;
        }
        if (got == 0) {
            to = at;
            return true;
        }
        if (at + got > size) {
            std::cerr << "devsim: " << source << " grew past its " << size
                      << " bytes while it was copied\n";
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            ssize_t count = pwrite(output, buffer + written,
                                   static_cast<std::size_t>(got - written), at + written);
            if (count < 0 && errno == EINTR && !interrupted) {
                continue;
            }
            if (count <= 0) {
                return false;
            }
            written += count;
        }
        at += got;
    }
    return true;
}

} // namespace

bool copy_file_data(int input, int output, off_t size, const fs::path& source) {
    // Only the parts that hold data are read and written: a hole of the source is left a hole
    // of the copy, which the final length gives its end. A file system that knows no holes
    // gives the whole file as one part.
    for (off_t at = 0; at < size;) {
        off_t data = lseek(input, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            break; // nothing but a hole up to the end
        }
        off_t hole = data < 0 ? -1 : lseek(input, data, SEEK_HOLE);
        if (hole < 0) {
            std::cerr << "devsim: cannot read " << source << ": " << std::strerror(errno) << "\n";
            return false;
        }
        off_t to = std::min(hole, size);
        if (!copy_range(input, output, data, to, size, source)) {
            return false;
        }
        if (to < std::min(hole, size)) {
            return ftruncate(output, to) == 0; // the file ended early while it was read
        }
        at = hole;
    }
    // A byte past the size stat gave is a file that grew, or one that says less than it holds
    // (as /proc's do).
    char past = 0;
    if (pread(input, &past, 1, size) != 0) {
        std::cerr << "devsim: " << source << " grew past its " << size
                  << " bytes while it was copied\n";
        return false;
    }
    return ftruncate(output, size) == 0;
}

namespace {

// Writes a file into a device folder whole or not at all: the old file stays until the new one
// is complete, and a copy that fails or is interrupted leaves no part of itself. Only a regular
// file is read: a FIFO or a device node would never end, or end anywhere.
bool copy_into(int folder, const std::string& name, const fs::path& source) {
    device::UniqueFd input(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!input.valid() || fstat(input.get(), &info) != 0) {
        std::cerr << "devsim: cannot read " << source << ": " << std::strerror(errno) << "\n";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        std::cerr << "devsim: " << source << " is not a regular file\n";
        return false;
    }
    std::string temporary = "." + name + ".part";
    InterruptWatch watch;
    device::UniqueFd output(openat(folder, temporary.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                   info.st_mode & 0777));
    if (!output.valid()) {
        return false;
    }
    // Where the file system shares data between files (a reflink), the copy shares the source's
    // until either is written, and costs no reading or writing of the data; elsewhere the data
    // is copied.
    bool shared = ioctl(output.get(), FICLONE, input.get()) == 0;
    if (!shared && !copy_file_data(input.get(), output.get(), info.st_size, source)) {
        unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    fchmod(output.get(), info.st_mode & 0777);
    // The copy takes the source's time, by which the next start sees that it has not changed.
    timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(output.get(), times);
    output.reset();
    return renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
}

// The device path of a file in a host folder, below the device folder.
std::u16string device_path_below(const std::u16string& folder, const fs::path& relative) {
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
    if (auto key = device::record_key(device_path);
        !key || !device::FileAttributeRecords(layout.root).forget(*key)) {
        std::cerr << "devsim: cannot update the device's file attributes for "
                  << device::to_utf8(device_path) << "\n";
        return false;
    }
    return true;
}

int push_to_device(const device::DeviceLayout& layout, const fs::path& source,
                   const std::u16string& device_path, bool show_paths,
                   const std::function<bool(const std::u16string&)>& in_use) {
    std::error_code error;
    auto status = fs::symlink_status(source, error);
    if (error || !fs::exists(status)) {
        std::cerr << "devsim: " << source << " does not exist\n";
        return 2;
    }
    std::vector<std::pair<fs::path, std::u16string>> copies;
    if (fs::is_symlink(status)) {
        std::cerr << "devsim: " << source << " is a symbolic link: nothing copied\n";
        return 1;
    }
    if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
        std::cerr << "devsim: " << source << " is neither a file nor a folder: nothing copied\n";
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
            auto kind = entry->symlink_status(error).type();
            if (kind != fs::file_type::regular && kind != fs::file_type::directory) {
                std::cerr << "devsim: " << source << " holds "
                          << entry->path().lexically_relative(source)
                          << ", which is neither a file nor a folder: nothing copied\n";
                return 1;
            }
            if (entry->is_regular_file()) {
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
        bool into_folder =
            device_path.ends_with(u'\\') || (existing && fs::is_directory(*existing));
        copies.emplace_back(source, into_folder ? device_path_below(device_path, source.filename())
                                                : device_path);
    }
    for (const auto& copy : copies) {
        if (in_use && in_use(copy.second)) {
            std::cerr << "devsim: " << device::to_utf8(copy.second)
                      << " is in use by a running program (sharing violation, 32): nothing "
                         "copied\n";
            return 1;
        }
    }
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
