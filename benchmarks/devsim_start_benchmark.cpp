// How light the device tool starts: `devsim windows --json` and `devsim tap` beside `/bin/true`,
// each run many times interleaved and compared by medians; and `devsim log` on 1,000,000
// entries, its peak memory beside that on 1,000 and its time from near the end (`--after`) beside
// that of the whole file. Every figure is printed as a ratio to its floor from the same run.
#include "spawned_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tapdock::testing::SpawnedProgram;
using tapdock::testing::WrittenTo;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    // As wait4 gives it in ru_maxrss, which Linux counts in KiB.
    long peak_kib = 0;
};

// Runs the command with its output thrown away; its wall time and peak resident memory.
Run run(const std::vector<std::string>& command) {
    auto start = Clock::now();
    SpawnedProgram program(command, WrittenTo{"/dev/null"});
    if (!program.started()) {
        std::fprintf(stderr, "cannot start %s\n", command[0].c_str());
        std::exit(1);
    }
    if (program.wait() != 0) {
        std::fprintf(stderr, "%s failed\n", command[0].c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), program.usage().ru_maxrss};
}

// Sorts its own copy. The values must not be empty; of 41 it takes index 20, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes a stopped device's folder whose log holds `entries` entries.
fs::path device_with_log(const fs::path& folder, int entries) {
    fs::create_directories(folder / "fs" / "Windows");
    fs::create_directories(folder / "run");
    std::ofstream log(folder / "run" / "events.jsonl");
    for (int sequence = 1; sequence <= entries; ++sequence) {
        // Ten entries share a millisecond and the pids cycle through 1000 to 1006: entry 1000 gets
        // time_ms 100 and pid 1006.
        log << "{\"seq\":" << sequence << ",\"time_ms\":" << sequence / 10
            << ",\"event\":\"window-shown\",\"pid\":" << 1000 + sequence % 7
            << ",\"class\":\"Dialog\",\"text\":\"Settings\"}\n";
    }
    return folder;
}

} // namespace

int main() {
    const std::string devsim = TAPDOCK_DEVSIM;
    fs::path work =
        fs::temp_directory_path() / ("devsim-start-benchmark-" + std::to_string(getpid()));
    std::string root = (work / "device").string();
    run({devsim, "--root", root, "start", "--no-shell"});
    // `/bin/true` must stay first, since times[0] is the floor.
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"/bin/true", {"/bin/true"}},
        {"devsim windows --json", {devsim, "--root", root, "windows", "--json"}},
        {"devsim tap", {devsim, "--root", root, "tap", "120", "200"}},
    };
    constexpr int rounds = 41;
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < rounds; ++round) {
        // One run of each command per round spreads any drift in the machine's load over all of
        // them.
        for (std::size_t index = 0; index < commands.size(); ++index) {
            times[index].push_back(run(commands[index].second).seconds);
        }
    }
    run({devsim, "--root", root, "stop"});
    double floor = median(times[0]);
    std::printf("%-24s %9s %7s\n", "command", "median", "ratio");
    for (std::size_t index = 0; index < commands.size(); ++index) {
        double middle = median(times[index]);
        std::printf("%-24s %7.2fms %7.2f x /bin/true (goal <= 3 for devsim)\n",
                    commands[index].first, middle * 1000, middle / floor);
    }

    std::string small = device_with_log(work / "small", 1000).string();
    std::string large = device_with_log(work / "large", 1000000).string();
    Run small_log = run({devsim, "--root", small, "log", "--json"});
    Run large_log = run({devsim, "--root", large, "log", "--json"});
    Run readable = run({devsim, "--root", large, "log"});
    std::vector<double> whole, tail;
    for (int round = 0; round < 5; ++round) {
        // No entry has pid 1, so the filter matches nothing and the time is that of reading, not
        // printing.
        whole.push_back(run({devsim, "--root", large, "log", "--json", "--pid", "1"}).seconds);
        tail.push_back(
            run({devsim, "--root", large, "log", "--json", "--after", "999000"}).seconds);
    }
    std::printf("devsim log, 1,000,000 entries: peak memory %ld KiB = %.2f x that of 1,000 entries "
                "(%ld KiB; human form %.2f x)\n",
                large_log.peak_kib, double(large_log.peak_kib) / double(small_log.peak_kib),
                small_log.peak_kib, double(readable.peak_kib) / double(small_log.peak_kib));
    std::printf("devsim log --after 999000 of 1,000,000: %.2f ms = %.4f x reading every entry "
                "(%.1f ms)\n",
                median(tail) * 1000, median(tail) / median(whole), median(whole) * 1000);
    fs::remove_all(work);
    return 0;
}
