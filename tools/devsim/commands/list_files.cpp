// `devsim ls`: a device folder's entries as the device reports them: names as they are spelled,
// sizes, and the attributes its records keep (common/file_attributes.h). Entries are opened
// without following links; a link or anything else that is neither a file nor a folder is no
// entry of the device and is left out, as `pull` leaves it out.
#include "files.h"

#include "../device/device_json.h"
#include "../device/connection.h"
#include "../device/requests.h"

#include "../../../platform/common/device_files.h"
#include "../../../platform/common/file_attributes.h"
#include "../../../platform/common/text.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <iomanip>
#include <iostream>
#include <sys/stat.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// One row of the listing. A folder keeps size 0, and whether the row is a folder is read from bit
// 0x10 of the attributes.
struct Listed {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
};

// The attribute letters as a file manager shows them: directory, read-only, hidden, system,
// archive.
std::string attribute_letters(std::uint32_t attributes) {
    // The order of the table is the order of the columns, with a dash for a clear bit: 0x21 shows
    // as "-r--a" and 0x10 as "d----".
    constexpr std::pair<std::uint32_t, char> letters[] = {
        {0x10, 'd'}, {0x1, 'r'}, {0x2, 'h'}, {0x4, 's'}, {0x20, 'a'}};
    std::string shown;
    for (const auto& [bit, letter] : letters) {
        shown += (attributes & bit) != 0 ? letter : '-';
    }
    return shown;
}

std::string joined(const std::string& folder, const std::string& name) {
    // The root already ends in a backslash, so "\" and "Temp" give "\Temp", while "\Temp" and
    // "a.txt" give "\Temp\a.txt". A doubled separator would spoil the path from which the record
    // key is made.
    return folder.ends_with("\\") ? folder + name : folder + "\\" + name;
}

// The entry `name` of the folder `parent`, when it is a file or a folder.
std::optional<Listed> listed_entry(int parent, const std::string& name,
                                   const std::string& device_path,
                                   const device::FileAttributeRecords::Records& records) {
    struct stat info {};
    // The stat is taken of a link itself, which is then neither a regular file nor a folder. An
    // entry deleted since its name was read fails here too and is left out without a message.
    if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        return std::nullopt;
    }
    auto key = device::record_key(device::to_utf16(device_path)).value_or("");
    // The host's st_size for a folder describes its own directory storage, so 0 is given instead.
    // The attributes are worked out from the host's stat together with the device's records.
    return Listed{name, S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size),
                  device::FileAttributeRecords::reported(info, records, key)};
}

std::vector<Listed> folder_entries(int folder, const std::string& device_path,
                                   const device::FileAttributeRecords::Records& records) {
    std::vector<Listed> entries;
    // closedir also closes the descriptor that the stream took over, so it gets a duplicate and
    // the caller's stays open. The duplicate shares its read position with the original, so the
    // folder should be freshly opened, as both callers do.
    DIR* listing = fdopendir(dup(folder));
    if (listing == nullptr) {
        return entries;
    }
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (auto listed = listed_entry(folder, name, joined(device_path, name), records)) {
            entries.push_back(std::move(*listed));
        }
    }
    closedir(listing);
    // readdir gives names in whatever order the host keeps them. Sorting by the case-folded name
    // puts "alpha" before "Beta", where plain byte order would not.
    std::sort(entries.begin(), entries.end(), [](const Listed& first, const Listed& second) {
        return device::fold_case(device::to_utf16(first.name)) <
               device::fold_case(device::to_utf16(second.name));
    });
    return entries;
}

void print(const std::vector<Listed>& entries, bool json) {
    if (json) {
        // An empty folder prints as an empty array here; the sentence about no files belongs to
        // the text form.
        DeviceJson list = DeviceJson::array();
        for (const auto& entry : entries) {
            list.push_back({{"name", entry.name},
                            {"size", entry.size},
                            {"attributes", entry.attributes},
                            {"folder", (entry.attributes & 0x10) != 0}});
        }
        std::cout << json_text(list) << "\n";
        return;
    }
    if (entries.empty()) {
        std::cout << "no files or folders\n";
    }
    for (const auto& entry : entries) {
        std::cout << attribute_letters(entry.attributes) << " " << std::setw(10) << entry.size
                  << " " << entry.name << "\n";
    }
}

} // namespace

int list_device_files(const fs::path& root, const std::string& device_path, bool json) {
    device::DeviceLayout layout{root};
    if (!fs::is_directory(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    auto kept = device::FileAttributeRecords(root).read_all();
    // A reference into what `kept` holds, so `kept` has to live until the last listing below is
    // done.
    const auto& records = *kept;
    auto path = device::to_utf16(device_path);
    auto components = device::split_device_path(path);
    // A path that cannot be split is a wrong use of the tool (2), unlike a well-formed path that
    // names nothing (1).
    if (!components) {
        report(device_path + ": " + components.failure().message);
        return 2;
    }
    // No components means the device's root, which has no parent folder to be looked up in, so it
    // is opened directly by its host path.
    if (components->empty()) {
        device::UniqueFd top(
            open(layout.file_system().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        print(top.valid() ? folder_entries(top.get(), "\\", records) : std::vector<Listed>{}, json);
        return top.valid() ? 0 : 1;
    }
    auto entry = device::find_device_entry(layout.file_system(), path);
    if (!entry || !entry->exists) {
        report("no file or folder " + device_path + " on the device" +
               device_path_hint(device_path));
        return 1;
    }
    // Opening with O_DIRECTORY is also the test for a folder: it fails for a file, and O_NOFOLLOW
    // makes it fail for a link. The name is opened relative to the parent's descriptor, in the
    // host's spelling, which may differ in case from the path given.
    device::UniqueFd folder(openat(entry->parent.get(), entry->host_name.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.valid()) {
        print(folder_entries(folder.get(), device_path, records), json);
        return 0;
    }
    // Reached when the entry could not be opened as a folder: normally a file, which becomes the
    // single row. A folder that the host refuses to open is shown as its own row.
    auto listed = listed_entry(entry->parent.get(), entry->host_name, device_path, records);
    if (!listed) {
        report(device_path + " is neither a file nor a folder of the device");
        return 1;
    }
    // Passed as a list of one, so the JSON is an array for a file as well as for a folder.
    print({*listed}, json);
    return 0;
}

} // namespace devsim
