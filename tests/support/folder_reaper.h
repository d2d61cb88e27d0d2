// A test's temporary folder outlives no test process: a reaper, outside the test's process tree,
// waits for the test to go however it ends (SIGKILL from a time-out included), then stops every
// device found in the folder and removes it. A test that ends normally has removed the folder
// itself by then, and the reaper finds nothing to do.
#pragma once

#include "../../platform/common/unique_fd.h"

#include <filesystem>

namespace tapdock::testing {

class FolderReaper {
  public:
    // Starts the reaper for `folder`, whose devices it stops with the devsim at `devsim`.
    FolderReaper(const std::filesystem::path& folder, const std::filesystem::path& devsim);
    // The reaper wakes when the last descriptor of its pipe's writing end closes: this one, or
    // the process's end.
    ~FolderReaper() = default;
    FolderReaper(FolderReaper&&) = default;
    FolderReaper& operator=(FolderReaper&&) = default;

  private:
    device::UniqueFd alive_;
};

} // namespace tapdock::testing
