// The device tool's commands for the device's programs: starting, ending and listing them, and
// the devices running on this machine. Each returns the tool's exit code: 0 on success, 1 when the
// device refused or failed, 2 for a wrong use of the tool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

// Starts a device program with the words joined into its command line (common/command_line.h),
// so that each word arrives whole; prints its pid.
int run_program(const std::filesystem::path& root, const std::string& path,
                const std::vector<std::string>& words);
// Copies a program built on this host into the device folder with the client library beside it
// and starts it as run_program does; prints its pid.
int deploy_program(const std::filesystem::path& root, const std::filesystem::path& program,
                   const std::string& device_folder);
// Ends a device process as TerminateProcess does, with that exit code; returns once it has ended.
// PROCESS is a pid or the device path of the one program running from it.
int kill_process(const std::filesystem::path& root, const std::string& process, int exit_code);
// Starts the host's gdb attached to a device process, which is a host process of the same pid,
// in devsim's place; PROCESS as for kill_process. Attaching needs the right to trace it (root, or
// kernel.yama.ptrace_scope 0 for the same user).
int debug_process(const std::filesystem::path& root, const std::string& process);
// The installed applications, from the installer's records in \Windows\AppMgr.
int show_apps(const std::filesystem::path& root, bool json);
// Every device running on this machine.
int show_devices(bool json);

} // namespace devsim
