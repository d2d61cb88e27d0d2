// A host program started with posix_spawn, no shell, in the caller's environment: its standard
// output and error each left as the caller's, sent to a pipe the caller reads, or written to a
// host file. One that still runs when the object goes is ended and collected, pass or fail.
#pragma once

#include "../../platform/common/unique_fd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace tapdock::testing {

// Where one of the program's standard streams goes.
struct Inherited {}; // the caller's own stream
struct Piped {};     // a pipe whose read end the caller holds
struct WrittenTo {   // a host file, created or emptied first
    std::filesystem::path file;
};
using StreamTarget = std::variant<Inherited, Piped, WrittenTo>;

class SpawnedProgram {
  public:
    // Starts arguments[0] with the rest as its arguments.
    explicit SpawnedProgram(const std::vector<std::string>& arguments,
                            const StreamTarget& output = Inherited{},
                            const StreamTarget& errors = Inherited{});
    // Ends a program that still runs: SIGTERM, and SIGKILL when it has not ended 5 seconds later.
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Why it did not start: the error number of the pipe or of posix_spawn.
    int start_error() const { return start_error_; }
    pid_t pid() const { return pid_; }
    // The read ends of the piped streams, which the caller may close; empty for the others.
    device::UniqueFd& output_pipe() { return output_; }
    device::UniqueFd& error_pipe() { return errors_; }

    // Waits for its end; its exit code, or 128 and the number of the signal that ended it.
    int wait();
    // Waits at most `seconds` for it to end by itself; its exit code, or nothing.
    std::optional<int> wait_exit(double seconds);
    // The resources it used, once it has ended and been collected.
    const rusage& usage() const { return usage_; }

  private:
    // Collects the program with wait4 and these options; true once it has been.
    bool collect(int options);

    pid_t pid_ = -1;
    int start_error_ = 0;
    device::UniqueFd output_;
    device::UniqueFd errors_;
    std::optional<int> exit_code_;
    rusage usage_{};
};

} // namespace tapdock::testing
