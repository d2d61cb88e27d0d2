// The devices running on this machine: each server puts a file named by its pid, holding its
// root, in the user's registry folder for as long as it runs, so that `devsim devices` finds
// every device wherever its folder is.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace devsim {

struct RegisteredDevice {
    pid_t server_pid = 0;
    std::filesystem::path root;
};

// $XDG_RUNTIME_DIR/devsim, or /tmp/devsim-UID when there is none: made the user's alone, and
// refused when it is a link or another user's.
std::filesystem::path registry_folder();
void register_device(pid_t server_pid, const std::filesystem::path& root);
void unregister_device(pid_t server_pid);
// The registered devices; an entry whose server has gone is removed.
std::vector<RegisteredDevice> registered_devices();

} // namespace devsim
