// One test of `devsim test`: a recording replayed on a fresh device of its own, made for it and
// removed after it, in its display form.
#pragma once

#include "test_plan.h"

#include <filesystem>
#include <optional>
#include <string>

namespace devsim {

struct TestSettings {
    std::filesystem::path tool;    // this devsim, which each step of a test runs as a child
    std::filesystem::path devices; // the folder the tests' devices are made in
    // The saved state every test's device starts from (a snapshot's folder); none: erased.
    std::optional<std::filesystem::path> snapshot;
    // Where a failed test leaves its log, last screen, video and pictures; empty: nowhere.
    std::filesystem::path results;
    bool update = false; // screen checks write their golden pictures
};

struct TestResult {
    bool passed = false;
    std::string message; // why it failed: the replay's FILE:LINE: and reason
    double seconds = 0;
};

// Runs the test as the `number`-th of the run, whose device and results are named by it.
TestResult run_test(const TestCase& test, std::size_t number, const TestSettings& settings);

// A file name made of the test's name: letters, digits, '.', '-' and '_'.
std::string file_name_of(const TestCase& test, std::size_t number);

} // namespace devsim
