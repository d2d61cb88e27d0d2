#include "processor_time.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace tapdock::testing {
namespace {

// Processor time a host process has used, user and system, in clock ticks.
long long processor_ticks(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto after_name = text.rfind(')');
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stoll(field);
        } else if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return user + system;
}

} // namespace

::testing::AssertionResult use_no_processor_time(const std::vector<WatchedProcess>& processes,
                                                 std::chrono::milliseconds window) {
    std::vector<long long> before;
    for (const auto& process : processes) {
        before.push_back(processor_ticks(process.pid));
    }
    // The measurement itself: the window in which nothing is asked of the processes.
    std::this_thread::sleep_for(window);
    std::ostringstream busy;
    for (std::size_t index = 0; index < processes.size(); ++index) {
        long long used = processor_ticks(processes[index].pid) - before[index];
        if (used != 0) {
            busy << processes[index].role << " (pid " << processes[index].pid << ") used " << used
                 << " clock ticks; ";
        }
    }
    if (busy.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << busy.str();
}

} // namespace tapdock::testing
