// The device's file system: device paths ("\Program Files\Tapdock\settings.ini") looked up in
// the device's fs/ folder. Lookup ignores case and keeps it; a path that would leave the folder
// (a ".." component, a symbolic link, a drive or host path) does not exist on the device.
#pragma once

#include "result.h"
#include "unique_fd.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct DeviceLayout {
    std::filesystem::path root;
    std::filesystem::path file_system() const { return root / "fs"; }
    std::filesystem::path run() const { return root / "run"; }
    // The event log's whole history since the device started, one JSON object a line.
    std::filesystem::path event_log() const { return run() / "events.jsonl"; }
    // Locked by the device's one server for as long as it runs.
    std::filesystem::path server_lock() const { return run() / "lock"; }
    // Locked by the one installer that runs, for as long as it runs.
    std::filesystem::path installer_lock() const { return run() / "installer.lock"; }
    // Saved copies of the device's state, one folder a name, kept when the device is erased.
    std::filesystem::path snapshots() const { return root / "snapshots"; }
    // What a snapshot keeps: the names in the root of the device's stored state: its files, the
    // attributes it keeps of them, and the display it remembers.
    static constexpr const char* stored_state[] = {"fs", "attributes", "display"};
    static constexpr const char* socket_name = "server.sock";
};

// The components of a device path; empty components and "." are dropped. Fails for a path
// that names a drive, holds "..", or holds characters no host name may hold.
Result<std::vector<std::u16string>> split_device_path(std::u16string_view path);

// A file or folder found (or to be created) in its parent folder.
struct DeviceEntry {
    UniqueFd parent;       // the folder that holds it, opened without following links
    std::string host_name; // its name in that folder: the existing spelling, or the asked one
    bool exists = false;
};

enum class MissingParent { Fail, Create };

// Looks up every folder of the path, ignoring case; the last component need not exist.
// MissingParent::Create makes missing folders on the way.
Result<DeviceEntry> find_device_entry(const std::filesystem::path& file_system_root,
                                      std::u16string_view device_path,
                                      MissingParent missing = MissingParent::Fail);

// The host path of an existing device file or folder.
Result<std::filesystem::path> host_path_of(const std::filesystem::path& file_system_root,
                                           std::u16string_view device_path);

// The device path of a host path inside the file system root ("\" + components).
std::u16string device_path_of(const std::filesystem::path& file_system_root,
                              const std::filesystem::path& host_path);

} // namespace device
