/*
 * Starts host programs, each joined to the server by a socket pair, and keeps a record for each
 * under its pid. spawn adds a running record and raises the running count; reap collects the
 * host's exit status, marks the record ended and lowers the count. An ended record stays in the
 * map, so a reader has to look at its ended flag.
 */
#include "processes.h"

#include "../../common/text.h"
#include "../../include/device_constants.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace device::server {

namespace {

constexpr int program_connection_fd = 3;

int open_exit_watch(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

Result<StartedProcess> ProcessTable::spawn(const std::filesystem::path& host_program,
                                           const std::u16string& device_path,
                                           const std::u16string& command_line,
                                           std::optional<pid_t> parent) {
    // stat follows a symbolic link, so the identity recorded below is that of the link's target.
    struct stat program_file {};
    if (stat(host_program.c_str(), &program_file) != 0) {
        return Failure{ERROR_FILE_NOT_FOUND,
                       "cannot start " + host_program.string() + ": " + std::strerror(errno)};
    }
    int pair[2];
    // Close-on-exec on both ends keeps them out of the started program, which gets just the copy
    // that dup2 makes.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return Failure{ERROR_NOT_ENOUGH_MEMORY, std::string("socketpair: ") + std::strerror(errno)};
    }
    UniqueFd server_end(pair[0]);
    UniqueFd program_end(pair[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto a different number clears close-on-exec; a pair end that already has the
    // number is copied away first so that the dup2 is never a no-op.
    if (program_end.get() == program_connection_fd) {
        // fcntl runs before reset closes the old descriptor, and a number asked for from 10 up
        // cannot be 3 again.
        program_end.reset(fcntl(pair[1], F_DUPFD_CLOEXEC, 10));
    }
    posix_spawn_file_actions_adddup2(&actions, program_end.get(), program_connection_fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals the server blocks or ignores would otherwise stay blocked or ignored in the program.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // A DEVSIM_FD the server itself inherited is left out, so the program finds one entry, not
        // two.
        if (std::strncmp(*entry, "DEVSIM_FD=", 10) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("DEVSIM_FD=" + std::to_string(program_connection_fd));
    // Pointers are collected once the strings are all in place, since a growing vector moves them.
    std::vector<char*> environment_pointers;
    for (auto& entry : environment) {
        environment_pointers.push_back(entry.data());
    }
    environment_pointers.push_back(nullptr);
    std::string program = host_program.string();
    char* arguments[] = {program.data(), nullptr};

    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments,
                            environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return Failure{ERROR_FILE_NOT_FOUND,
                       "cannot start " + program + ": " + std::strerror(error)};
    }
    ProcessRecord record;
    record.pid = pid;
    record.path = device_path;
    record.program_file = {program_file.st_dev, program_file.st_ino};
    record.command_line = command_line;
    record.parent = parent;
    record.exit_watch.reset(open_exit_watch(pid));
    processes_[pid] = std::move(record);
    ++running_count_;
    // program_end closes on return, so the server's end meets end of file once the program's side
    // has closed its copies.
    return StartedProcess{pid, std::move(server_end)};
}

ProcessRecord* ProcessTable::find(pid_t pid) {
    auto entry = processes_.find(pid);
    return entry == processes_.end() ? nullptr : &entry->second;
}

bool ProcessTable::reap(ProcessRecord& process) {
    if (process.ended) {
        return true;
    }
    int status = 0;
    pid_t got = waitpid(process.pid, &status, WNOHANG);
    // waitpid gives 0 while the process still runs and -1 on an error; both leave the record
    // unchanged.
    if (got != process.pid) {
        return false;
    }
    process.ended = true;
    --running_count_;
    process.exit_watch.reset();
    if (WIFSIGNALED(status)) {
        process.signal = WTERMSIG(status);
    }
    // The host keeps 8 bits of an exit status, so a returned 256 would arrive as 0; the reported
    // code therefore wins. A program killed by a signal before reporting has no exit code.
    if (process.reported_exit_code) {
        process.exit_code = process.reported_exit_code;
    } else if (WIFEXITED(status)) {
        process.exit_code = WEXITSTATUS(status);
    }
    return true;
}

std::vector<pid_t> ProcessTable::running() const {
    std::vector<pid_t> pids;
    for (const auto& [pid, process] : processes_) {
        if (!process.ended) {
            pids.push_back(pid);
        }
    }
    return pids;
}

} // namespace device::server
