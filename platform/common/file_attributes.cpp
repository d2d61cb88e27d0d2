#include "file_attributes.h"

#include "device_files.h"
#include "regular_file.h"
#include "text.h"
#include "unique_fd.h"

#include "../include/device_constants.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace device {

namespace {

// The records are a first line that names the form, then one line "ATTRIBUTES KEY" per entry,
// the attributes in decimal and the key in UTF-8 with "%" and a line feed written "%25" and
// "%0A". A file in any other form (the earlier one, keyed by host inode) holds nothing this
// device can trust and reads as empty; a line that does not read so is skipped rather than taken
// for another entry's.
constexpr std::string_view form_line = "device file attributes 2";

// The most the records may hold, some thousands of entries with long paths. A file over it
// reads as holding none, and a change that would need to read or write more is refused: the
// records are never rewritten from a reading that left some out.
constexpr std::size_t records_limit = 1 << 20;

std::string escaped(std::string_view key) {
    std::string text;
    for (char character : key) {
        if (character == '%') {
            text += "%25";
        } else if (character == '\n') {
            text += "%0A";
        } else {
            text += character;
        }
    }
    return text;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string key;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            key += text[index];
        } else if (text.substr(index, 3) == "%25") {
            key += '%';
            index += 2;
        } else if (text.substr(index, 3) == "%0A") {
            key += '\n';
            index += 2;
        } else {
            return std::nullopt;
        }
    }
    return key;
}

FileAttributeRecords::Records parse(std::string_view text) {
    FileAttributeRecords::Records records;
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos || text.substr(0, end) != form_line) {
        return records;
    }
    for (std::size_t start = end + 1; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        std::uint32_t attributes = 0;
        auto [after, error] = std::from_chars(line.data(), line.data() + line.size(), attributes);
        if (error != std::errc{} || after == line.data() + line.size() || *after != ' ') {
            continue;
        }
        auto key = unescaped(line.substr(static_cast<std::size_t>(after - line.data()) + 1));
        if (key) {
            records[std::move(*key)] = attributes & kept_attributes;
        }
    }
    return records;
}

std::string written(const FileAttributeRecords::Records& records) {
    std::string text(form_line);
    text += '\n';
    for (const auto& [key, attributes] : records) {
        text += std::to_string(attributes) + ' ' + escaped(key) + '\n';
    }
    return text;
}

bool write_whole(int fd, std::string_view text) {
    // Rewritten in place under the lock, which every reader takes too.
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The key itself, or one of an entry under it.
bool is_at_or_under(std::string_view key, std::string_view entry) {
    return key.starts_with(entry) && (key.size() == entry.size() || key[entry.size()] == '\\');
}

// Removes what is kept for the entry and everything under it; whether anything was.
bool erase_tree(FileAttributeRecords::Records& records, std::string_view entry) {
    bool erased = false;
    for (auto kept = records.lower_bound(entry); kept != records.end();) {
        if (!kept->first.starts_with(entry)) {
            break;
        }
        if (is_at_or_under(kept->first, entry)) {
            kept = records.erase(kept);
            erased = true;
        } else {
            ++kept;
        }
    }
    return erased;
}

} // namespace

std::optional<std::string> record_key(std::u16string_view device_path) {
    auto components = split_device_path(device_path);
    if (!components) {
        return std::nullopt;
    }
    std::string key;
    for (const auto& name : *components) {
        key += '\\';
        key += to_utf8(fold_case(name));
    }
    return key;
}

FileAttributeRecords::FileAttributeRecords(const std::filesystem::path& device_root)
    : records_(device_root / "attributes") {}

FileAttributeRecords::Records FileAttributeRecords::read_all() const {
    UniqueFd file = open_regular_file(records_, O_RDONLY);
    if (!file.valid() || flock(file.get(), LOCK_SH) != 0) {
        return {};
    }
    auto text = read_at_most(file.get(), records_limit);
    return text ? parse(*text) : Records{};
}

std::uint32_t FileAttributeRecords::reported(const struct stat& info, const Records& records,
                                             std::string_view key) {
    auto found = records.find(key);
    auto kept = found == records.end() ? std::nullopt : std::optional(found->second);
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY | kept.value_or(0);
    }
    std::uint32_t attributes = kept.value_or(FILE_ATTRIBUTE_ARCHIVE);
    return attributes == 0 ? std::uint32_t{FILE_ATTRIBUTE_NORMAL} : attributes;
}

std::uint32_t FileAttributeRecords::attributes_of(std::string_view key,
                                                  const struct stat& info) const {
    return reported(info, read_all(), key);
}

bool FileAttributeRecords::is_read_only(std::string_view key, const struct stat& info) const {
    return (attributes_of(key, info) & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FileAttributeRecords::set(std::string_view key, const struct stat& info,
                               std::uint32_t attributes) const {
    attributes &= kept_attributes;
    // What an entry has when nothing is kept for it needs no record.
    bool plain = S_ISDIR(info.st_mode) ? attributes == 0 : attributes == FILE_ATTRIBUTE_ARCHIVE;
    return change([&](Records& records) {
        auto found = records.find(key);
        if (plain) {
            if (found == records.end()) {
                return false;
            }
            records.erase(found);
            return true;
        }
        if (found != records.end() && found->second == attributes) {
            return false;
        }
        records.insert_or_assign(std::string(key), attributes);
        return true;
    });
}

bool FileAttributeRecords::forget(std::string_view key) const {
    return change([&](Records& records) { return erase_tree(records, key); });
}

bool FileAttributeRecords::move(std::string_view from, std::string_view to) const {
    if (from == to) {
        return true;
    }
    return change([&](Records& records) {
        Records moved;
        for (auto kept = records.lower_bound(from);
             kept != records.end() && kept->first.starts_with(from); ++kept) {
            if (is_at_or_under(kept->first, from)) {
                moved.emplace(std::string(to) + kept->first.substr(from.size()), kept->second);
            }
        }
        bool changed = erase_tree(records, from);
        changed = erase_tree(records, to) || changed;
        records.merge(moved);
        return changed;
    });
}

bool FileAttributeRecords::clear() const {
    return unlink(records_.c_str()) == 0 || errno == ENOENT;
}

bool FileAttributeRecords::change(const std::function<bool(Records&)>& edit) const {
    UniqueFd file = open_regular_file(records_, O_RDWR);
    if (!file.valid()) {
        // No records yet: made only when there is something to keep.
        if (errno != ENOENT) {
            return false;
        }
        Records none;
        if (!edit(none)) {
            return true;
        }
        file = open_regular_file(records_, O_RDWR | O_CREAT);
    }
    if (!file.valid() || flock(file.get(), LOCK_EX) != 0) {
        return false;
    }
    auto text = read_at_most(file.get(), records_limit);
    if (!text) {
        return false;
    }
    auto records = parse(*text);
    if (!edit(records)) {
        return true;
    }
    std::string changed = written(records);
    return changed.size() <= records_limit && write_whole(file.get(), changed);
}

} // namespace device
