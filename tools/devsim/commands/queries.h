// The device tool's commands that read the device: its windows and processes, its event log, and
// the waits for what comes. Each returns the tool's exit code: 0 on success, 1 when the device
// refused or failed, 2 for a wrong use of the tool.
#pragma once

#include "../../../platform/protocol/protocol.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

int show_query(const std::filesystem::path& root, device::protocol::QueryTopic what, bool json);
struct LogOptions {
    bool json = false;
    bool follow = false; // new entries as they come, until the device stops
    std::uint64_t after = 0;
    std::string event; // only this event
    long long pid = 0; // only this process's entries (0: every process's)
    std::string since; // a sequence number, or a duration back from the device's last entry
    std::vector<std::string> fields; // KEY=VALUE each entry must carry
};
// The event log from its file, on a running or a stopped device.
int show_log(const std::filesystem::path& root, const LogOptions& options);

} // namespace devsim
