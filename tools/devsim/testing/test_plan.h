// What `devsim test` runs: each recording in each display form, as one test, and the share of
// them that a shard runs.
#pragma once

#include "../../../platform/common/result.h"
#include "../device/display_profile.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

struct TestCase {
    std::filesystem::path recording;
    DisplayProfile display;
    // "settings.txt [vga-landscape]": the recording as given and the display form.
    std::string name() const;
};

// The recordings a path names: the file itself, or every .txt file under the folder, in the
// order of their paths.
device::Result<std::vector<std::filesystem::path>> recordings_in(const std::filesystem::path& path);

// The display forms of a --display list ("qvga,vga-landscape"), each turned to landscape too
// when `landscape` says so.
device::Result<std::vector<DisplayProfile>> display_forms(const std::string& list, bool landscape);

// Which share of the tests a run takes: `index` of `count`, counted from 0.
struct Shard {
    std::size_t index = 0;
    std::size_t count = 1;
};
// --shard I/N (I from 1 to N); else GTEST_SHARD_INDEX and GTEST_TOTAL_SHARDS when both are set;
// else the whole.
device::Result<Shard> shard_of(const std::string& option);
// Every count-th test from the index-th on: the tests in their order, which the recordings'
// paths and the display list fix, so that the shards of one suite together run each test once.
std::vector<TestCase> share_of(const std::vector<TestCase>& tests, const Shard& shard);

} // namespace devsim
