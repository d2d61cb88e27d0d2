// A run of `devsim test` as JUnit XML, the form CI systems read a suite's results in: one
// testcase a test, named by its recording (classname) and display form (name), with the
// replay's FILE:LINE: and reason as a failure's message.
#pragma once

#include "test_plan.h"
#include "test_run.h"

#include <filesystem>
#include <vector>

namespace devsim {

struct FinishedTest {
    TestCase test;
    TestResult result;
};

bool write_junit(const std::filesystem::path& file, const std::vector<FinishedTest>& tests,
                 double seconds);

} // namespace devsim
