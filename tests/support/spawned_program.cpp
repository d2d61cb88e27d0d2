#include "spawned_program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tapdock::testing {
namespace {

// Adds to `actions` what sends the child's `stream` to `target`. A pipe's read end goes to
// `read_end`; its write end, which the child gets a copy of, to `write_end`. False, with errno
// set, when the pipe cannot be made.
bool direct(posix_spawn_file_actions_t& actions, int stream, const StreamTarget& target,
            device::UniqueFd& read_end, device::UniqueFd& write_end) {
    if (std::holds_alternative<Piped>(target)) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        read_end.reset(ends[0]);
        write_end.reset(ends[1]);
        posix_spawn_file_actions_adddup2(&actions, ends[1], stream);
    } else if (const auto* written = std::get_if<WrittenTo>(&target)) {
        posix_spawn_file_actions_addopen(&actions, stream, written->file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    return true;
}

} // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& arguments,
                               const StreamTarget& output, const StreamTarget& errors) {
    if (arguments.empty()) {
        start_error_ = EINVAL;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipes' write ends are the child's alone once it has started: ours close on return.
    device::UniqueFd output_end, errors_end;
    if (!direct(actions, STDOUT_FILENO, output, output_, output_end) ||
        !direct(actions, STDERR_FILENO, errors, errors_, errors_end)) {
        start_error_ = errno;
        posix_spawn_file_actions_destroy(&actions);
        return;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        start_error_ = spawned;
        output_.reset();
        errors_.reset();
        return;
    }
    pid_ = pid;
}

SpawnedProgram::~SpawnedProgram() {
    if (started() && !exit_code_) {
        kill(pid_, SIGTERM);
        if (!wait_exit(5)) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
}

bool SpawnedProgram::collect(int options) {
    int status = 0;
    if (wait4(pid_, &status, options, &usage_) != pid_) {
        return false;
    }
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int SpawnedProgram::wait() {
    if (started() && !exit_code_) {
        collect(0);
    }
    return exit_code_.value_or(-1);
}

std::optional<int> SpawnedProgram::wait_exit(double seconds) {
    if (!started() || exit_code_) {
        return exit_code_;
    }
    // The child's pidfd becomes readable the moment it ends.
    int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ended >= 0) {
        pollfd watch{ended, POLLIN, 0};
        poll(&watch, 1, static_cast<int>(seconds * 1000));
        close(ended);
    }
    collect(WNOHANG);
    return exit_code_;
}

} // namespace tapdock::testing
