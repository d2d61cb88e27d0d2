// The device's processes: each a host process the server started, with its device path,
// command line, parent and, once it has ended, its exit code.
#pragma once

#include "clock.h"

#include "../../common/result.h"
#include "../../common/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace device::server {

// A host file by its identity, which a move or a new name does not change.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct ProcessRecord {
    pid_t pid = 0;
    std::u16string path;
    // The file the device started: the program's own, also when the host runs another in its
    // place (a script's interpreter).
    FileIdentity program_file;
    std::u16string command_line;
    std::optional<pid_t> parent;
    bool ended = false;
    std::optional<std::int32_t> reported_exit_code; // what WinMain returned, as the program said
    std::optional<std::int32_t> exit_code;
    std::optional<int> signal; // the host signal that ended it, if one did
    UniqueFd exit_watch;       // readable once the host process has ended
};

struct StartedProcess {
    pid_t pid = 0;
    UniqueFd server_end; // the server's end of the program's connection
};

class ProcessTable {
  public:
    // Starts the host program with its connection on a socket pair.
    Result<StartedProcess> spawn(const std::filesystem::path& host_program,
                                 const std::u16string& device_path,
                                 const std::u16string& command_line, std::optional<pid_t> parent);
    ProcessRecord* find(pid_t pid);
    const std::map<pid_t, ProcessRecord>& all() const { return processes_; }
    // Collects the host process's end; false when it has not ended yet.
    bool reap(ProcessRecord& process);
    std::vector<pid_t> running() const;
    bool any_running() const { return running_count_ > 0; }

  private:
    std::map<pid_t, ProcessRecord> processes_;
    std::size_t running_count_ = 0;
};

} // namespace device::server
