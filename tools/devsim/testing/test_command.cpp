// The run of a suite: its tests taken from a shared counter by `jobs` workers, each result
// printed as it comes, with a progress line on a terminal that the results write over.
#include "test_command.h"

#include "junit_report.h"

#include "../device/requests.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// The folder the tests' devices are made in, removed when the run ends. Short: a device's
// socket path must fit a socket address.
class DeviceFolder {
  public:
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in the string itself,
    // so the pattern must be writable and afterwards holds the real name. On failure path_ stays
    // empty, which callers must check.
    DeviceFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/devsim-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~DeviceFolder() {
        std::error_code error;
        if (!path_.empty()) {
            fs::remove_all(path_, error);
        }
    }
    // A copy would remove the folder while the other object still relied on it.
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// What the run prints, one thread at a time.
class RunOutput {
  public:
    // Progress goes to standard error and results to standard output, so it is standard error that
    // must be a terminal; redirecting the results alone leaves the progress line working.
    explicit RunOutput(std::size_t total) : total_(total), terminal_(isatty(STDERR_FILENO) != 0) {}

    void started(const TestCase& test) {
        std::lock_guard lock(mutex_);
        latest_ = test.name();
        show_progress();
    }
    // The progress line is wiped before the result is printed, or the two would run together on
    // one line. Standard output is flushed before progress is redrawn, since the streams are
    // separate and the result could otherwise appear after the new progress line.
    void finished(const TestCase& test, const TestResult& result) {
        std::lock_guard lock(mutex_);
        ++done_;
        clear_progress();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", result.seconds);
        if (result.passed) {
            std::cout << "PASS " << test.name() << " (" << seconds << ")\n";
        } else {
            std::cout << "FAIL " << test.name() << " (" << seconds << "): " << result.message
                      << "\n";
        }
        std::cout.flush();
        show_progress();
    }
    void end() {
        std::lock_guard lock(mutex_);
        clear_progress();
    }

  private:
    // Called with mutex_ already held; locking it again here would be an error, as it is not
    // recursive. Nothing is drawn once the last test is done.
    void show_progress() {
        if (terminal_ && done_ < total_) {
            std::cerr << "\r\033[K[" << done_ << "/" << total_ << "] " << latest_ << std::flush;
        }
    }
    void clear_progress() {
        if (terminal_) {
            std::cerr << "\r\033[K" << std::flush;
        }
    }

    std::mutex mutex_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool terminal_;
    std::string latest_;
};

// Pairs each recording with each display form, keeping a recording's forms together: 2 recordings
// and 3 forms give 6 tests. The first path that fails ends the planning, and no partial list is
// returned.
device::Result<std::vector<TestCase>> plan(const TestOptions& options) {
    auto forms = display_forms(options.displays, options.landscape);
    if (!forms) {
        return forms.failure();
    }
    std::vector<TestCase> tests;
    for (const auto& path : options.paths) {
        auto recordings = recordings_in(path);
        if (!recordings) {
            return recordings.failure();
        }
        for (const auto& recording : *recordings) {
            for (const auto& form : *forms) {
                tests.push_back({recording, form});
            }
        }
    }
    return tests;
}

} // namespace

// Returns 2 when the request itself cannot be carried out, 1 when a test fails or a needed folder
// or report cannot be made, and 0 otherwise.
int run_tests(const TestOptions& options) {
    auto tests = plan(options);
    auto shard = shard_of(options.shard);
    if (!tests || !shard) {
        report(!tests ? tests.failure().message : shard.failure().message);
        return 2;
    }
    auto share = share_of(*tests, *shard);
    TestSettings settings;
    std::error_code error;
    settings.tool = fs::read_symlink("/proc/self/exe", error);
    if (!options.snapshot.empty()) {
        settings.snapshot = options.root / "snapshots" / options.snapshot;
        if (!fs::is_directory(*settings.snapshot / "fs", error)) {
            report("there is no snapshot " + options.snapshot + " of the device at " +
                   options.root.string() + " (devsim snapshot list shows them)");
            return 2;
        }
    }
    // Must outlive the workers, whose tests use this folder; its destructor clears it on every
    // return below.
    DeviceFolder devices;
    if (devices.path().empty()) {
        report("cannot make a folder for the tests' devices");
        return 1;
    }
    settings.devices = devices.path();
    settings.results = options.results.empty() ? fs::path() : fs::absolute(options.results);
    settings.update = options.update;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
    unsigned jobs =
        options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

    auto started = std::chrono::steady_clock::now();
    // Sized in full before the workers start, so each result has its own slot and needs no lock.
    // The report thus keeps the plan's order, whichever test ends first.
    std::vector<FinishedTest> finished(share.size());
    std::atomic<std::size_t> next = 0;
    RunOutput output(share.size());
    auto work = [&] {
        // The atomic increment hands each index to one worker only. With 3 tests and 2 workers, 0,
        // 1 and 2 are run, and drawing 3 and 4 ends the two loops.
        for (std::size_t index; (index = next++) < share.size();) {
            output.started(share[index]);
            auto result = run_test(share[index], index + 1, settings);
            output.finished(share[index], result);
            // The result is moved away here, so it has to be printed before this.
            finished[index] = {share[index], std::move(result)};
        }
    };
    {
        // The block's end destroys the jthreads, which joins them; only then may the results be
        // read without a lock.
        std::vector<std::jthread> workers;
        for (unsigned worker = 0; worker < std::min<std::size_t>(jobs, share.size()); ++worker) {
            workers.emplace_back(work);
        }
    }
    output.end();
    // Elapsed time of the whole run, which parallel workers make shorter than the sum of the
    // tests' own times.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::size_t failed = 0;
    for (const auto& test : finished) {
        failed += test.result.passed ? 0 : 1;
    }
    char took[32];
    std::snprintf(took, sizeof took, "%.1f s", seconds);
    std::cout << share.size() << " tests";
    if (shard->count > 1) {
        std::cout << " (shard " << shard->index + 1 << "/" << shard->count << " of "
                  << tests->size() << ")";
    }
    std::cout << ": " << share.size() - failed << " passed, " << failed << " failed, in " << took
              << "\n";
    // An error here is not checked, because opening the report then fails and is reported below.
    if (!options.junit.empty() && options.junit.has_parent_path()) {
        fs::create_directories(options.junit.parent_path(), error);
    }
    if (!options.junit.empty() && !write_junit(options.junit, finished, seconds)) {
        report("cannot write " + options.junit.string());
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

} // namespace devsim
