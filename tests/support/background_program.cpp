/*
 * Starts a child program with its standard output on a pipe and hands that output back a line at a
 * time. The constructor sets both pid_ and output_ or neither. next_line drains the pipe through
 * pending_, while wait_exit reaps the child and sets ended_, which tells the destructor that the
 * pid is no longer its to signal.
 */
#include "background_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace tapdock::testing {

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments) {
    int out[2];
    if (arguments.empty() || pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, read would never report end of file after the child
    // closes its own.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return;
    }
    pid_ = pid;
    output_ = out[0];
}

BackgroundProgram::~BackgroundProgram() {
    // Once reaped, the pid may be reused, so a signal could hit an unrelated process.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGTERM);
        if (!wait_exit(5)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (output_ >= 0) {
        close(output_);
    }
}

std::optional<std::string> BackgroundProgram::next_line(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Buffered lines come before the deadline and stream checks, so they are still returned
        // after the pipe closes. Reading "a\nb" yields "a"; "b" waits in pending_ for its newline.
        if (auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd stream{output_, POLLIN, 0};
        if (poll(&stream, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            close(output_);
            output_ = -1;
            continue;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<int> BackgroundProgram::wait_exit(double seconds) {
    if (pid_ <= 0 || ended_) {
        return std::nullopt;
    }
    // The child's pidfd becomes readable the moment it ends.
    int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ended >= 0) {
        pollfd watch{ended, POLLIN, 0};
        poll(&watch, 1, static_cast<int>(seconds * 1000));
        close(ended);
    }
    int status = 0;
    // WNOHANG leaves a child that is still running unreaped, so a later call can try again.
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        return std::nullopt;
    }
    ended_ = true;
    // Death by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace tapdock::testing
