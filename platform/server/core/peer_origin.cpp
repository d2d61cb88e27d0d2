#include "peer_origin.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace device::server {

namespace {

// The host's parents are followed this far at most: a chain of processes longer than this is
// not one the device's programs made in earnest.
constexpr int parent_look_limit = 64;

// The parent the host gives for `pid` in /proc/PID/stat, or 0 when it has none or is gone. The
// program's name there is in parentheses and may hold any character, so the fields are read
// after its last closing parenthesis.
pid_t host_parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return 0;
    }
    auto name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return 0;
    }
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + name_end + 1, " %c %ld", &state, &parent) != 2) {
        return 0;
    }
    return static_cast<pid_t>(parent);
}

bool is_running_device_program(const ProcessTable& processes, pid_t pid) {
    auto found = processes.all().find(pid);
    return found != processes.all().end() && !found->second.ended;
}

} // namespace

bool started_by_device(const ProcessTable& processes, pid_t pid) {
    pid_t server = getpid();
    for (int look = 0; look < parent_look_limit && pid > 1; ++look) {
        if (pid == server || is_running_device_program(processes, pid)) {
            return true;
        }
        pid = host_parent_of(pid);
    }
    return false;
}

} // namespace device::server
