// Whether a device runs, decided by the lock its server holds for as long as it lives, not by
// whether a connection happens to be taken: a server out of descriptors or stuck still holds its
// device, and no command may take it for a stopped one.
#pragma once

#include "connection.h"
#include "server_lock.h"

#include "../../../platform/common/unique_fd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace devsim {

enum class Liveness {
    stopped,     // no server holds the device's lock
    running,     // its server holds the lock and answers
    starting,    // a server holds the lock and takes no connection yet
    unanswering, // a server holds the lock, takes connections and does not answer them
};

struct DeviceState {
    Liveness liveness = Liveness::stopped;
    // The server that holds the lock (0 while the command that starts it has not launched it).
    pid_t server_pid = 0;
    // Its server is stopped by a signal (SIGSTOP, SIGTSTP): it answers again once continued.
    bool suspended = false;
    std::optional<DeviceConnection> connection; // when it runs
};

// With `early`, a running device's connection has that request sent behind its greeting.
DeviceState device_state(const std::filesystem::path& root, const EarlyRequest* early = nullptr);

// The state of a device whose server took a connection and did not answer it in time, read from
// its lock and its process without connecting again: unanswering, or stopped once the lock is
// free (the server has ended meanwhile).
DeviceState unanswering_state(const std::filesystem::path& root);

// What a command says of a device whose server holds it and does not answer (or does not take
// connections yet): its pid, where its log is, and the way out.
std::string unanswering_message(const std::filesystem::path& root, const DeviceState& state);

// Writes the server's pid into the lock it holds, for commands that find the lock held.
void record_lock_holder(int lock, pid_t server_pid);

} // namespace devsim
