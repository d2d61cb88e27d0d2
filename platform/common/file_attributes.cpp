#include "file_attributes.h"

#include "device_files.h"
#include "regular_file.h"
#include "text.h"
#include "unique_fd.h"

#include "../include/device_constants.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>

namespace device {

namespace {

// The records are a first line that names the form, then one line "ATTRIBUTES KEY" per entry,
// the attributes in decimal and the key in UTF-8 with "%" and a line feed written "%25" and
// "%0A". A file in any other form (the earlier one, keyed by host inode) holds nothing this
// device can trust and reads as empty; a line that does not read so is skipped rather than taken
// for another entry's.
constexpr std::string_view form_line = "device file attributes 2";
// The line after the form line: how many times the records have been written, from a random
// start, so that a process can tell from the file's first bytes whether it is the one it read
// before (a line that is no entry, which the form's readers pass over). Records without it are
// read whole each time.
constexpr std::string_view generation_word = "generation ";
// The form line and the generation line fit in this much.
constexpr std::size_t heading_size = 64;

// The most the records may hold, some thousands of entries with long paths. A file over it
// reads as holding none, and a change that would need to read or write more is refused: the
// records are never rewritten from a reading that left some out.
constexpr std::size_t records_limit = 1 << 20;

// A line feed would end the record early, and "%" must be escaped so that reading back is
// unambiguous: a name that holds the characters "%0A" is written "%250A". Spaces can stay, because
// parse splits a line at its first one only.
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

// A "%" that starts neither escape makes the whole key unreadable. Near the end substr gives fewer
// characters, so a cut-off "%2" is refused too.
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

std::optional<std::uint64_t> generation_in(std::string_view text) {
    if (!text.starts_with(form_line) || text.substr(form_line.size(), 1) != "\n") {
        return std::nullopt;
    }
    text.remove_prefix(form_line.size() + 1);
    if (!text.starts_with(generation_word)) {
        return std::nullopt;
    }
    text.remove_prefix(generation_word.size());
    std::uint64_t generation = 0;
    auto [after, error] = std::from_chars(text.data(), text.data() + text.size(), generation);
    if (error != std::errc{} || after == text.data() + text.size() || *after != '\n') {
        return std::nullopt;
    }
    return generation;
}

FileAttributeRecords::Records parse(std::string_view text) {
    FileAttributeRecords::Records records;
    std::size_t end = text.find('\n');
    // The form line counts only with its line feed, so a file that was just created and is still
    // empty reads as no records.
    if (end == std::string_view::npos || text.substr(0, end) != form_line) {
        return records;
    }
    for (std::size_t start = end + 1; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        // A last line without a line feed is still read; the next start then lies past the end and
        // stops the loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        std::uint32_t attributes = 0;
        auto [after, error] = std::from_chars(line.data(), line.data() + line.size(), attributes);
        // The line "32 \a" gives 32 and the key "\a". Reaching the end of the line is tested
        // before *after is read, and a number too large for 32 bits is an error, so that line is
        // skipped.
        if (error != std::errc{} || after == line.data() + line.size() || *after != ' ') {
            continue;
        }
        auto key = unescaped(line.substr(static_cast<std::size_t>(after - line.data()) + 1));
        if (key) {
            // If a key occurs twice, the later line wins.
            records[std::move(*key)] = attributes & kept_attributes;
        }
    }
    return records;
}

std::string written(const FileAttributeRecords::Records& records, std::uint64_t generation) {
    std::string text(form_line);
    text += '\n';
    text += generation_word;
    text += std::to_string(generation) + '\n';
    for (const auto& [key, attributes] : records) {
        text += std::to_string(attributes) + ' ' + escaped(key) + '\n';
    }
    return text;
}

// The seek is needed because read_whole left the position at the old end, and ftruncate does not
// move it: writing there would put a run of zero bytes before the form line. A write may take only
// part of the text, so the loop goes on from what was done.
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
    // A shared beginning is not enough: "\ab" starts with "\a" but is not under it, so a backslash
    // must follow. The empty key of the root folder has every key under it.
    return key.starts_with(entry) && (key.size() == entry.size() || key[entry.size()] == '\\');
}

// Removes what is kept for the entry and everything under it; whether anything was.
bool erase_tree(FileAttributeRecords::Records& records, std::string_view entry) {
    bool erased = false;
    // Keys with the same beginning stand together in the sorted records, but those under the entry
    // need not: "\a b" sorts between "\a" and "\a\c". Such a key is stepped over, and only one
    // with another beginning ends the search.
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

// What this process last read of a device's records, with what tells the file it read: the
// host file, its size and change time, and its generation. A reading of the same file at the
// same generation takes these instead of parsing it again, so that a query costs a look at the
// file's first bytes and a lookup however many records it holds.
using RecordsVersion = std::tuple<FileIdentity, off_t, std::int64_t, std::int64_t, std::uint64_t>;

struct ParsedRecords {
    std::filesystem::path file;
    RecordsVersion version;
    std::shared_ptr<FileAttributeRecords::Records> records;
};

std::mutex parsed_lock;
ParsedRecords parsed; // guarded by parsed_lock

RecordsVersion version_of(const struct stat& info, std::uint64_t generation) {
    return {identity_of(info), info.st_size, std::int64_t{info.st_mtim.tv_sec},
            std::int64_t{info.st_mtim.tv_nsec}, generation};
}

// The records in an open file and their generation, under the lock its caller holds; no records
// when the file cannot be read.
struct Reading {
    std::shared_ptr<FileAttributeRecords::Records> records;
    std::optional<std::uint64_t> generation;
};

// Taken from the records this process parsed when the file is the same; with `take`, they are
// taken out of what is kept, for a change to edit.
Reading records_in(const std::filesystem::path& file, int fd, bool take) {
    struct stat info {};
    char heading[heading_size];
    ssize_t count = pread(fd, heading, sizeof heading, 0);
    if (fstat(fd, &info) != 0 || count < 0) {
        return {};
    }
    auto generation = generation_in(std::string_view(heading, static_cast<std::size_t>(count)));
    if (generation) {
        std::lock_guard hold(parsed_lock);
        if (parsed.records != nullptr && parsed.file == file &&
            parsed.version == version_of(info, *generation)) {
            return {take ? std::exchange(parsed.records, nullptr) : parsed.records, generation};
        }
    }
    auto text = read_at_most(fd, records_limit);
    if (!text) {
        return {};
    }
    auto records = std::make_shared<FileAttributeRecords::Records>(parse(*text));
    if (generation && !take) {
        std::lock_guard hold(parsed_lock);
        parsed = {file, version_of(info, *generation), records};
    }
    return {std::move(records), generation};
}

// Keeps the records as they stand in the file at this generation as what this process last read.
void keep_read(const std::filesystem::path& file, int fd, std::uint64_t generation,
               std::shared_ptr<FileAttributeRecords::Records> records) {
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        std::lock_guard hold(parsed_lock);
        parsed = {file, version_of(info, generation), std::move(records)};
    }
}

// Where a file's generations start: another file at the same place starts elsewhere.
std::uint64_t first_generation() {
    std::random_device random;
    return (std::uint64_t{random()} << 32) | random();
}

} // namespace

std::optional<std::string> record_key(std::u16string_view device_path) {
    auto components = split_device_path(device_path);
    if (!components) {
        return std::nullopt;
    }
    // Spellings that differ in case, in the kind of separator or in "." components share one key:
    // "/Docs/./x" and "\DOCS\X" are the same entry. The root folder gives an empty key, not a
    // failure.
    std::string key;
    for (const auto& name : *components) {
        key += '\\';
        key += to_utf8(fold_case(name));
    }
    return key;
}

FileAttributeRecords::FileAttributeRecords(const std::filesystem::path& device_root)
    : records_(device_root / "attributes") {}

std::shared_ptr<const FileAttributeRecords::Records> FileAttributeRecords::read_all() const {
    UniqueFd file = open_regular_file(records_, O_RDONLY);
    std::shared_ptr<const Records> records;
    if (file.valid() && flock(file.get(), LOCK_SH) == 0) {
        records = records_in(records_, file.get(), false).records;
    }
    return records != nullptr ? records : std::make_shared<const Records>();
}

// For a file, no record and a record of 0 differ: the first reports FILE_ATTRIBUTE_ARCHIVE, the
// second FILE_ATTRIBUTE_NORMAL. The records are passed in, so one reading can serve many entries.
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
    return reported(info, *read_all(), key);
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
        // Setting the default removes the record. A file set to 0 does not count as default and
        // keeps a record of 0, or it would show as archive again.
        if (plain) {
            if (found == records.end()) {
                return false;
            }
            records.erase(found);
            return true;
        }
        // Returning false spares rewriting the file with the same contents.
        if (found != records.end() && found->second == attributes) {
            return false;
        }
        records.insert_or_assign(std::string(key), attributes);
        return true;
    });
}

// Also true when nothing was kept for the entry, as change() counts having nothing to do as
// success.
bool FileAttributeRecords::forget(std::string_view key) const {
    return change([&](Records& records) { return erase_tree(records, key); });
}

bool FileAttributeRecords::move(std::string_view from, std::string_view to) const {
    if (from == to) {
        return true;
    }
    return change([&](Records& records) {
        // The records are copied out under their new keys before either tree is erased: moving
        // "\a" to "\b" turns "\a\x" into "\b\x".
        Records moved;
        for (auto kept = records.lower_bound(from);
             kept != records.end() && kept->first.starts_with(from); ++kept) {
            if (is_at_or_under(kept->first, from)) {
                moved.emplace(std::string(to) + kept->first.substr(from.size()), kept->second);
            }
        }
        bool changed = erase_tree(records, from);
        // What was kept for the target goes too, so a replaced entry's attributes do not pass to
        // the new one; merge would not overwrite them. erase_tree stands left of the "||" so that
        // it runs even when changed is already true.
        changed = erase_tree(records, to) || changed;
        records.merge(moved);
        return changed;
    });
}

bool FileAttributeRecords::clear() const {
    // A file that is not there is as good as removed.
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
    auto [records, generation] = records_in(records_, file.get(), true);
    if (records == nullptr) {
        return false;
    }
    if (records.use_count() > 1) {
        records = std::make_shared<Records>(*records); // a reading in another thread holds them
    }
    if (!edit(*records)) {
        if (generation) {
            keep_read(records_, file.get(), *generation, std::move(records));
        }
        return true;
    }
    std::uint64_t next = generation ? *generation + 1 : first_generation();
    std::string changed = written(*records, next);
    if (changed.size() > records_limit || !write_whole(file.get(), changed)) {
        return false;
    }
    keep_read(records_, file.get(), next, std::move(records));
    return true;
}

} // namespace device
