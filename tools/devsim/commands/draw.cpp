// Starting devsim-draw for the commands that draw the screen.
#include "../device/requests.h"
#include "screen.h"

#include "../../../platform/common/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace devsim {

namespace {

// Runs the devsim-draw program found beside the running executable, in one of two ways. draw
// replaces this process with it, so its output and exit code become the command's own; run_draw
// starts it as a child and returns its exit code with what it wrote to standard error.
std::string draw_tool() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "devsim-draw").string();
}

// The tool's name and the words as an argument vector; `kept` holds the words it points into.
std::vector<char*> argument_vector(std::string& tool, std::vector<std::string>& kept) {
    std::vector<char*> arguments{tool.data()};
    for (auto& word : kept) {
        arguments.push_back(word.data());
    }
    // execv and posix_spawn find the end of the arguments by this null.
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

int draw(const std::vector<std::string>& words) {
    std::string tool = draw_tool();
    std::vector<std::string> kept = words;
    auto arguments = argument_vector(tool, kept);
    // Text still buffered in stdout would be lost when execv replaces the process.
    std::fflush(stdout);
    execv(tool.c_str(), arguments.data());
    // Reached only when execv fails, since on success it does not return.
    report("cannot start " + tool + ": " + std::strerror(errno));
    return 1;
}

DrawOutcome run_draw(const std::vector<std::string>& words) {
    std::string tool = draw_tool();
    std::vector<std::string> kept = words;
    auto arguments = argument_vector(tool, kept);
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0) {
        return {2, std::string("cannot make a pipe: ") + std::strerror(errno)};
    }
    device::UniqueFd reading(said[0]);
    device::UniqueFd writing(said[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writing.get(), STDERR_FILENO);
    pid_t child = 0;
    int failed = posix_spawn(&child, tool.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close, or the read below would never see end of file.
    writing = device::UniqueFd();
    if (failed != 0) {
        return {2, "cannot start " + tool + ": " + std::strerror(failed)};
    }
    DrawOutcome outcome;
    char buffer[4096];
    // Reads to the end before waiting, so the child cannot block on a full pipe. An interrupted
    // read appends nothing and tries again.
    for (ssize_t got; (got = read(reading.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR) {
            break;
        }
        outcome.said.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and counts as 2.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    // Its reports, without the name each line starts with.
    constexpr std::string_view name = "devsim: ";
    // "devsim: a\ndevsim: b\n" becomes "a\nb\n" here, and "a\nb" after the trim below.
    for (std::size_t at = 0; at < outcome.said.size();) {
        if (outcome.said.compare(at, name.size(), name) == 0) {
            outcome.said.erase(at, name.size());
        }
        auto end = outcome.said.find('\n', at);
        at = end == std::string::npos ? outcome.said.size() : end + 1;
    }
    while (!outcome.said.empty() && outcome.said.back() == '\n') {
        outcome.said.pop_back();
    }
    return outcome;
}

} // namespace devsim
