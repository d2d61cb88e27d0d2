// A host program that runs beside a test (a server, a browser driver): started with its
// arguments, its output read a line at a time, and ended when the object goes, pass or fail.
#pragma once

#include "spawned_program.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tapdock::testing {

class BackgroundProgram {
  public:
    // Starts arguments[0] with the rest as its arguments; stderr goes to the test's.
    explicit BackgroundProgram(const std::vector<std::string>& arguments)
        : program_(arguments, Piped{}) {}

    bool started() const { return program_.started(); }
    pid_t pid() const { return program_.pid(); }
    // The next line it prints, waiting at most `seconds`; nothing once it has closed its output.
    std::optional<std::string> next_line(double seconds = 10);
    // Waits at most `seconds` for it to end by itself; its exit code, or nothing.
    std::optional<int> wait_exit(double seconds = 10) { return program_.wait_exit(seconds); }

  private:
    SpawnedProgram program_;
    std::string pending_;
};

} // namespace tapdock::testing
