/*
 * Keeps one file per running server in a folder of the user's, its name the pid and its content
 * the device's root. Registering, unregistering and listing each pass through checked_registry
 * first and do nothing when it refuses the folder. Listing also clears out entries whose process
 * has ended.
 */
#include "registry.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace fs = std::filesystem;

namespace {

// The folder, made if missing; empty when it is not a real folder of this user's alone.
fs::path checked_registry() {
    fs::path folder = registry_folder();
    // The result is not looked at, since the folder usually exists already; the lstat below
    // decides. It does not follow a link, and the mask refuses any right for group or others: 0700
    // passes, 0755 leaves 055 and fails.
    mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != getuid() || (status.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

} // namespace

fs::path registry_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/') {
        return fs::path(runtime) / "devsim";
    }
    return fs::path("/tmp") / ("devsim-" + std::to_string(getuid()));
}

void register_device(pid_t server_pid, const fs::path& root) {
    fs::path folder = checked_registry();
    if (folder.empty()) {
        return; // the device runs; only `devsim devices` will not list it
    }
    fs::path entry = folder / std::to_string(server_pid);
    // O_TRUNC clears an entry left behind by an earlier server that had the same pid.
    int file = open(entry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    std::string text = root.string();
    [[maybe_unused]] ssize_t written = write(file, text.data(), text.size());
    close(file);
}

void unregister_device(pid_t server_pid) {
    fs::path folder = checked_registry();
    if (!folder.empty()) {
        unlink((folder / std::to_string(server_pid)).c_str());
    }
}

std::vector<RegisteredDevice> registered_devices() {
    std::vector<RegisteredDevice> devices;
    fs::path folder = checked_registry();
    std::error_code error;
    if (folder.empty()) {
        return devices;
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        // The whole name must be a positive number: "812" is taken, "812.old" stops at the dot and
        // is skipped.
        if (name.empty() || *end != '\0' || pid <= 0) {
            continue;
        }
        // Signal 0 is not delivered and only tests for the process. Any error but ESRCH, such as
        // EPERM, means that it exists.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            unlink(entry.path().c_str()); // its server was killed before it could remove it
            continue;
        }
        std::ifstream file(entry.path());
        std::string root;
        std::getline(file, root);
        if (!root.empty()) {
            devices.push_back({static_cast<pid_t>(pid), root});
        }
    }
    return devices;
}

} // namespace devsim
