// devsim snapshot: copies of a stopped device's stored state (its files and what else the root
// keeps of it, such as its display), saved under the root by name and put back later. The device
// is stopped for all of it, and the server lock is held meanwhile, so that no device starts from
// a half-copied folder.
#include "../device/requests.h"
#include "snapshot.h"
#include "../device/folder_tree.h"
#include "../device/server_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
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

// ROOT/snapshots, opened only when it is a folder of its own and no link, made when `make` says
// so; reported when it is something else.
device::UniqueFd snapshots_folder(int root, bool make) {
    if (make && mkdirat(root, "snapshots", 0777) != 0 && errno != EEXIST) {
        report(std::string("cannot make the snapshots folder: ") + std::strerror(errno));
        return {};
    }
    device::UniqueFd folder = open_folder_at(root, "snapshots");
    if (!folder.valid() && errno != ENOENT) {
        report("the device's snapshots are not a folder of its own (a link is never followed)");
    }
    return folder;
}

// The checks every change of a device's snapshots makes: a device folder, a valid name, and the
// device stopped. Gives the lock that keeps it stopped, or the exit code.
struct Stopped {
    device::UniqueFd lock;
    device::UniqueFd root;
    int refused = 0;
};

Stopped stopped_device(const device::DeviceLayout& layout, const std::string& name) {
    if (!valid_name(name)) {
        report("'" + name +
               "' is not a snapshot name: use up to 64 letters, digits, '.', '-' and '_', not "
               "starting with '.'");
        return {{}, {}, 2};
    }
    if (!is_folder_at(AT_FDCWD, (layout.file_system() / "Windows").string()) ||
        !is_folder_at(AT_FDCWD, layout.run().string())) {
        report(layout.root.string() + " is not a device's folder (no fs/Windows and run folders)");
        return {{}, {}, 1};
    }
    auto lock = take_server_lock(layout);
    if (!lock) {
        report(lock.failure().message);
        return {{}, {}, 1};
    }
    if (!lock->valid()) {
        report(DeviceConnection::open(layout.root)
                   ? "the device at " + layout.root.string() +
                         " is running: stop it first (devsim stop), then use its snapshots"
                   : busy_message(layout.root, "use its snapshots"));
        return {{}, {}, 1};
    }
    device::UniqueFd root(open(layout.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        report("cannot open " + layout.root.string() + ": " + std::strerror(errno));
        return {{}, {}, 1};
    }
    return {std::move(*lock), std::move(root), 0};
}

} // namespace

int save_snapshot(const fs::path& root, const std::string& name) {
    device::DeviceLayout layout{root};
    auto stopped = stopped_device(layout, name);
    if (stopped.refused != 0) {
        return stopped.refused;
    }
    device::UniqueFd snapshots = snapshots_folder(stopped.root.get(), true);
    if (!snapshots.valid()) {
        return 1;
    }
    if (exists_at(snapshots.get(), name)) {
        report("there is a snapshot " + name + " already (devsim snapshot delete " + name +
               " first)");
        return 1;
    }
    // Written beside its place and renamed into it, so that a snapshot is whole or absent.
    std::string part = "." + name + ".part";
    bool copied =
        remove_tree_at(snapshots.get(), part) && mkdirat(snapshots.get(), part.c_str(), 0777) == 0;
    device::UniqueFd part_folder =
        copied ? open_folder_at(snapshots.get(), part) : device::UniqueFd();
    copied = part_folder.valid();
    for (const char* entry : device::DeviceLayout::stored_state) {
        if (copied && exists_at(stopped.root.get(), entry)) {
            copied = copy_tree_at(stopped.root.get(), entry, part_folder.get(), entry);
        }
    }
    if (copied) {
        copied = renameat(snapshots.get(), part.c_str(), snapshots.get(), name.c_str()) == 0;
    }
    if (!copied) {
        remove_tree_at(snapshots.get(), part);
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
    device::UniqueFd snapshots = snapshots_folder(stopped.root.get(), false);
    device::UniqueFd snapshot =
        snapshots.valid() ? open_folder_at(snapshots.get(), name) : device::UniqueFd();
    if (!snapshot.valid() || !is_folder_at(snapshot.get(), "fs")) {
        report("there is no snapshot " + name + " (devsim snapshot list shows them)");
        return 1;
    }
    // Each part of the state is copied in beside the one it replaces first: a copy that fails
    // leaves the device as it was.
    int device_root = stopped.root.get();
    for (const char* entry : device::DeviceLayout::stored_state) {
        std::string incoming = "." + std::string(entry) + ".loading";
        if (!remove_tree_at(device_root, incoming) ||
            (exists_at(snapshot.get(), entry) &&
             !copy_tree_at(snapshot.get(), entry, device_root, incoming))) {
            remove_tree_at(device_root, incoming);
            report("snapshot " + name + " not loaded; the device is as it was");
            return 1;
        }
    }
    for (const char* entry : device::DeviceLayout::stored_state) {
        std::string incoming = "." + std::string(entry) + ".loading";
        if (!remove_tree_at(device_root, entry)) {
            return 1;
        }
        if (exists_at(device_root, incoming) &&
            renameat(device_root, incoming.c_str(), device_root, entry) != 0) {
            report(std::string("cannot put ") + entry + " in place: " + std::strerror(errno));
            return 1;
        }
    }
    std::cout << "snapshot " << name << " loaded; devsim start boots from it\n";
    return 0;
}

int list_snapshots(const fs::path& root) {
    device::UniqueFd device_root(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    device::UniqueFd snapshots =
        device_root.valid() ? snapshots_folder(device_root.get(), false) : device::UniqueFd();
    std::vector<std::pair<std::string, timespec>> found;
    auto names = snapshots.valid() ? names_in(snapshots.get()) : std::vector<std::string>{};
    for (const auto& name : names) {
        device::UniqueFd snapshot = open_folder_at(snapshots.get(), name);
        struct stat info {};
        if (valid_name(name) && snapshot.valid() && is_folder_at(snapshot.get(), "fs") &&
            fstat(snapshot.get(), &info) == 0) {
            found.emplace_back(name, info.st_mtim);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [name, time] : found) {
        std::time_t seconds = time.tv_sec;
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
        std::cout << name << "  saved " << when << "\n";
    }
    if (found.empty()) {
        std::cout << "no snapshots\n";
    }
    return 0;
}

int delete_snapshot(const fs::path& root, const std::string& name) {
    if (!valid_name(name)) {
        report("'" + name + "' is not a snapshot name");
        return 2;
    }
    device::UniqueFd device_root(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    device::UniqueFd snapshots =
        device_root.valid() ? snapshots_folder(device_root.get(), false) : device::UniqueFd();
    if (!snapshots.valid() || !is_folder_at(snapshots.get(), name)) {
        report("there is no snapshot " + name);
        return 1;
    }
    if (!remove_tree_at(snapshots.get(), name)) {
        return 1;
    }
    std::cout << "snapshot " << name << " deleted\n";
    return 0;
}

} // namespace devsim
