// `devsim test`: recordings run as tests, each on a fresh device of its own, several at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace devsim {

struct TestOptions {
    std::vector<std::string> paths; // recordings, and folders of them
    std::filesystem::path root;     // the device whose snapshot the tests start from
    std::string snapshot;           // empty: each test's device starts erased
    unsigned jobs = 0;              // 0: as many as the machine has processors
    std::string displays = "qvga";
    bool landscape = false;
    std::filesystem::path junit;
    std::filesystem::path results;
    bool update = false;
    std::string shard; // I/N; empty: the GoogleTest variables, else the whole
};

// Prints each test's result and a summary; 0 when every test passed, 1 when one failed, 2 for
// a wrong use.
int run_tests(const TestOptions& options);

} // namespace devsim
