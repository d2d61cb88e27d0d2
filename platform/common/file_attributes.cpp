#include "file_attributes.h"

#include "unique_fd.h"

#include "../include/device_constants.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace device {

namespace {

// The records are lines "DEVICE INODE ATTRIBUTES", in decimal; a line that does not read so is
// skipped rather than taken for another entry's.
std::map<FileIdentity, std::uint32_t> parse(const std::string& text) {
    std::map<FileIdentity, std::uint32_t> records;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        unsigned long long host_device = 0;
        unsigned long long inode = 0;
        unsigned int attributes = 0;
        if (std::sscanf(line.c_str(), "%llu %llu %u", &host_device, &inode, &attributes) == 3) {
            records[{host_device, inode}] = attributes & kept_attributes;
        }
        start = end + 1;
    }
    return records;
}

std::string read_whole(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    lseek(fd, 0, SEEK_SET);
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

} // namespace

FileAttributeRecords::FileAttributeRecords(const std::filesystem::path& device_root)
    : records_(device_root / "attributes") {}

std::map<FileIdentity, std::uint32_t> FileAttributeRecords::read_all() const {
    UniqueFd file(open(records_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid() || flock(file.get(), LOCK_SH) != 0) {
        return {};
    }
    return parse(read_whole(file.get()));
}

std::uint32_t FileAttributeRecords::reported(const struct stat& info,
                                             std::optional<std::uint32_t> kept) {
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY | kept.value_or(0);
    }
    std::uint32_t attributes = kept.value_or(FILE_ATTRIBUTE_ARCHIVE);
    return attributes == 0 ? std::uint32_t{FILE_ATTRIBUTE_NORMAL} : attributes;
}

std::uint32_t FileAttributeRecords::attributes_of(const struct stat& info) const {
    auto records = read_all();
    auto found = records.find(identity_of(info));
    return reported(info, found == records.end() ? std::nullopt
                                                 : std::optional<std::uint32_t>(found->second));
}

bool FileAttributeRecords::is_read_only(const struct stat& info) const {
    return (attributes_of(info) & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FileAttributeRecords::set(const struct stat& info, std::uint32_t attributes) const {
    attributes &= kept_attributes;
    // What an entry has when nothing is kept for it needs no record.
    bool plain = S_ISDIR(info.st_mode) ? attributes == 0 : attributes == FILE_ATTRIBUTE_ARCHIVE;
    return change(identity_of(info), plain ? std::nullopt : std::optional(attributes));
}

bool FileAttributeRecords::forget(const struct stat& info) const {
    return change(identity_of(info), std::nullopt);
}

bool FileAttributeRecords::change(const FileIdentity& identity,
                                  std::optional<std::uint32_t> attributes) const {
    UniqueFd file(open(records_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid() || flock(file.get(), LOCK_EX) != 0) {
        return !attributes.has_value() && errno == ENOENT;
    }
    auto records = parse(read_whole(file.get()));
    bool known = records.contains(identity);
    if (!attributes && !known) {
        return true;
    }
    if (attributes) {
        records[identity] = *attributes;
    } else {
        records.erase(identity);
    }
    std::string text;
    for (const auto& [entry, kept] : records) {
        text += std::to_string(entry.first) + ' ' + std::to_string(entry.second) + ' ' +
                std::to_string(kept) + '\n';
    }
    // Rewritten in place under the lock, which every reader takes too.
    if (ftruncate(file.get(), 0) != 0 || lseek(file.get(), 0, SEEK_SET) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t count = write(file.get(), text.data() + done, text.size() - done);
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace device
