#include "folder_reaper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tapdock::testing {

namespace {

// Reads until the test's end closes the pipe on its standard input, then stops the devices of
// the folder (each root holds run/lock) and removes the folder. The paths come as arguments, never
// as part of the script.
constexpr const char* reaper_script =
    "read -r _\n"
    "find \"$1\" -path '*/run/lock' -type f 2>/dev/null | while IFS= read -r lock; do\n"
    "    \"$2\" --root \"${lock%/run/lock}\" stop >/dev/null 2>&1\n"
    "done\n"
    "rm -rf -- \"$1\"\n";

} // namespace

FolderReaper::FolderReaper(const std::filesystem::path& folder,
                           const std::filesystem::path& devsim) {
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    device::UniqueFd reading(alive[0]);
    alive_ = device::UniqueFd(alive[1]);
    // Everything the child needs is made before it forks: between fork and exec a child of a
    // process with threads may only make async-signal-safe calls.
    std::string folder_text = folder.string();
    std::string devsim_text = devsim.string();
    const char* arguments[] = {
        "sh", "-c", reaper_script, "reaper", folder_text.c_str(), devsim_text.c_str(), nullptr};
    pid_t between = fork();
    if (between < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (between == 0) {
        // A session of its own, and a parent that ends at once: the reaper stands outside the
        // test's process group and tree, which a time-out kills.
        setsid();
        if (fork() == 0) {
            dup2(reading.get(), STDIN_FILENO);
            execv("/bin/sh", const_cast<char* const*>(arguments));
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace tapdock::testing
