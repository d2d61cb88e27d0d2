// devsim snapshot: copies of a stopped device's stored state (its files and what else the root
// keeps of it, such as its display), saved under the root by name and put back later. The device
// is stopped for all of it, and the server lock is held meanwhile, so that no device starts from
// a half-copied folder.
#include "../device/requests.h"
#include "snapshot.h"
#include "../device/server_lock.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// A name is one folder under snapshots/: letters, digits, '.', '-' and '_', not starting with '.'
// (the parts being written start with one).
bool valid_name(const std::string& name) {
    return !name.empty() && name.size() <= 64 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
           });
}

bool is_real_folder(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool exists_unfollowed(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Copies a file or a folder's tree; links are copied as links, never followed.
bool copy_tree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        report("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
        return false;
    }
    return true;
}

bool remove_tree(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {
        report("cannot remove " + path.string() + ": " + error.message());
        return false;
    }
    return true;
}

// The checks every change of a device's snapshots makes: a device folder, a valid name, and the
// device stopped. Gives the lock that keeps it stopped, or the exit code.
struct Stopped {
    device::UniqueFd lock;
    int refused = 0;
};

Stopped stopped_device(const device::DeviceLayout& layout, const std::string& name) {
    if (!valid_name(name)) {
        report("'" + name +
               "' is not a snapshot name: use up to 64 letters, digits, '.', '-' and '_', not "
               "starting with '.'");
        return {{}, 2};
    }
    if (!is_real_folder(layout.file_system() / "Windows") || !is_real_folder(layout.run())) {
        report(layout.root.string() + " is not a device's folder (no fs/Windows and run folders)");
        return {{}, 1};
    }
    auto lock = take_server_lock(layout);
    if (!lock) {
        report(lock.failure().message);
        return {{}, 1};
    }
    if (!lock->valid()) {
        report("the device at " + layout.root.string() +
               " is running: stop it first (devsim stop), then use its snapshots");
        return {{}, 1};
    }
    return {std::move(*lock), 0};
}

} // namespace

int save_snapshot(const fs::path& root, const std::string& name) {
    device::DeviceLayout layout{root};
    auto stopped = stopped_device(layout, name);
    if (stopped.refused != 0) {
        return stopped.refused;
    }
    fs::path snapshot = layout.snapshots() / name;
    if (exists_unfollowed(snapshot)) {
        report("there is a snapshot " + name + " already (devsim snapshot delete " + name +
               " first)");
        return 1;
    }
    // Written beside its place and renamed into it, so that a snapshot is whole or absent.
    fs::path part = layout.snapshots() / ("." + name + ".part");
    std::error_code error;
    fs::create_directories(layout.snapshots(), error);
    if (error || !remove_tree(part)) {
        report("cannot make " + layout.snapshots().string() + ": " + error.message());
        return 1;
    }
    fs::create_directory(part, error);
    bool copied = !error;
    for (const char* entry : device::DeviceLayout::stored_state) {
        if (copied && exists_unfollowed(root / entry)) {
            copied = copy_tree(root / entry, part / entry);
        }
    }
    if (copied) {
        fs::rename(part, snapshot, error);
        copied = !error;
    }
    if (!copied) {
        remove_tree(part);
        report("snapshot " + name + " not saved");
        return 1;
    }
    std::cout << "snapshot " << name << " saved\n";
    return 0;
}

int load_snapshot(const fs::path& root, const std::string& name) {
    device::DeviceLayout layout{root};
    auto stopped = stopped_device(layout, name);
    if (stopped.refused != 0) {
        return stopped.refused;
    }
    fs::path snapshot = layout.snapshots() / name;
    if (!is_real_folder(snapshot / "fs")) {
        report("there is no snapshot " + name + " (devsim snapshot list shows them)");
        return 1;
    }
    // Each part of the state is copied in beside the one it replaces first: a copy that fails
    // leaves the device as it was.
    for (const char* entry : device::DeviceLayout::stored_state) {
        fs::path incoming = root / ("." + std::string(entry) + ".loading");
        if (!remove_tree(incoming) ||
            (exists_unfollowed(snapshot / entry) && !copy_tree(snapshot / entry, incoming))) {
            remove_tree(incoming);
            report("snapshot " + name + " not loaded; the device is as it was");
            return 1;
        }
    }
    for (const char* entry : device::DeviceLayout::stored_state) {
        fs::path incoming = root / ("." + std::string(entry) + ".loading");
        if (!remove_tree(root / entry)) {
            return 1;
        }
        std::error_code error;
        if (exists_unfollowed(incoming)) {
            fs::rename(incoming, root / entry, error);
        }
        if (error) {
            report(std::string("cannot put ") + entry + " in place: " + error.message());
            return 1;
        }
    }
    std::cout << "snapshot " << name << " loaded; devsim start boots from it\n";
    return 0;
}

int list_snapshots(const fs::path& root) {
    device::DeviceLayout layout{root};
    std::vector<std::pair<std::string, fs::file_time_type>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(layout.snapshots(), error)) {
        std::string name = entry.path().filename().string();
        if (valid_name(name) && is_real_folder(entry.path() / "fs")) {
            found.emplace_back(name, fs::last_write_time(entry.path(), error));
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [name, time] : found) {
        auto saved = std::chrono::file_clock::to_sys(time);
        std::time_t seconds = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(saved));
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
        std::cout << name << "  saved " << when << "\n";
    }
    return 0;
}

int delete_snapshot(const fs::path& root, const std::string& name) {
    if (!valid_name(name)) {
        report("'" + name + "' is not a snapshot name");
        return 2;
    }
    fs::path snapshot = device::DeviceLayout{root}.snapshots() / name;
    if (!is_real_folder(snapshot)) {
        report("there is no snapshot " + name);
        return 1;
    }
    if (!remove_tree(snapshot)) {
        return 1;
    }
    std::cout << "snapshot " << name << " deleted\n";
    return 0;
}

} // namespace devsim
