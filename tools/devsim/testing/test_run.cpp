// The steps of one test, each a devsim command run as a child with its output in the test's
// log: start (from the snapshot's files when there is one), the screen recorded while results
// are kept, replay --fast, and on failure the device's log and screen; then stop, and the
// device's folder removed.
#include "test_run.h"

#include "../../../platform/common/device_files.h"
#include "../../../platform/common/unique_fd.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Starts devsim with these words on the device at `root`, its output and errors added to
// `output` (its errors to `errors` when given); the child's pid, or nothing.
std::optional<pid_t> start_tool(const TestSettings& settings, const fs::path& root, Words words,
                                const fs::path& output, const fs::path& errors = {}) {
    // The tool's path comes first as the child's argv[0]. `words` is a copy, so the caller's list
    // stays as it was.
    words.insert(words.begin(), {settings.tool.string(), "--root", root.string()});
    // These pointers lead into the strings of `words`, which must not change until the spawn is
    // done. The null at the end is how the child's argument list is terminated.
    std::vector<char*> arguments;
    for (auto& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    // Appending lets the steps of a test share one log without overwriting each other. The
    // close-on-exec flag keeps this descriptor out of children started meanwhile for other tests;
    // the copies made by adddup2 do not carry it.
    device::UniqueFd written(open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    device::UniqueFd said(
        errors.empty() ? dup(written.get())
                       : open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    // With /dev/null as its input, a child that reads gets the end of file at once instead of
    // waiting on the terminal.
    device::UniqueFd nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!written.valid() || !said.valid() || !nothing.valid()) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, nothing.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, written.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, said.get(), STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn returns the error number itself, 0 for success. The child inherits this
    // process's environment.
    int failed =
        posix_spawn(&child, settings.tool.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? std::optional(child) : std::nullopt;
}

int wait_for_child(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and counts as 2, the same value run_tool gives
    // for a child that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

int run_tool(const TestSettings& settings, const fs::path& root, const Words& words,
             const fs::path& output, const fs::path& errors = {}) {
    auto child = start_tool(settings, root, words, output, errors);
    return child ? wait_for_child(*child) : 2;
}

// A file of devsim's messages, without the name each starts with.
std::string text_of(const fs::path& file) {
    // A file that cannot be opened reads as empty, so the message is then empty too. A line
    // "devsim: a.txt:3: wrong" is kept as "a.txt:3: wrong".
    std::ifstream input(file);
    std::string kept;
    for (std::string line; std::getline(input, line);) {
        constexpr std::string_view name = "devsim: ";
        kept += (line.starts_with(name) ? line.substr(name.size()) : line) + "\n";
    }
    while (!kept.empty() && kept.back() == '\n') {
        kept.pop_back();
    }
    return kept;
}

// Puts the snapshot's files in the new device's folder, as `snapshot load` does.
bool load_state(const fs::path& snapshot, const fs::path& root) {
    std::error_code error;
    // An entry the snapshot lacks is skipped, not an error. Symbolic links are copied as links,
    // not as what they point to. `root` must exist before this is called.
    for (const char* entry : device::DeviceLayout::stored_state) {
        if (fs::exists(snapshot / entry, error)) {
            fs::copy(snapshot / entry, root / entry,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
            if (error) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::string file_name_of(const TestCase& test, std::size_t number) {
    // The number keeps apart recordings of the same name from different folders. Test 3 of "my
    // test.txt" on a landscape vga becomes "3-my_test-vga-landscape".
    std::string name = std::to_string(number) + "-" + test.recording.stem().string() + "-" +
                       test.display.name + (test.display.landscape ? "-landscape" : "");
    for (auto& character : name) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(character)) && character != '.' &&
            character != '-') {
            character = '_';
        }
    }
    return name;
}

TestResult run_test(const TestCase& test, std::size_t number, const TestSettings& settings) {
    auto started = std::chrono::steady_clock::now();
    fs::path root = settings.devices / std::to_string(number);
    // The steps' output lies beside the device's folder, not in it, so it never mixes with the
    // device's own files.
    fs::path work = settings.devices / (std::to_string(number) + ".out");
    std::error_code error;
    fs::create_directories(root, error);
    fs::create_directories(work, error);
    fs::path results =
        settings.results.empty() ? fs::path() : settings.results / file_name_of(test, number);
    if (!results.empty()) {
        fs::create_directories(results, error);
    }
    fs::path log = (results.empty() ? work : results) / "output.txt";
    TestResult result;
    // Every way out of the test goes through here. The device is stopped before its folder is
    // removed, since it runs on those files. A passed test's results are removed as well, so only
    // failures leave any. The time includes this cleanup.
    auto finish = [&](bool passed, std::string message) {
        result.passed = passed;
        result.message = std::move(message);
        run_tool(settings, root, {"stop"}, log);
        fs::remove_all(root, error);
        fs::remove_all(work, error);
        if (passed && !results.empty()) {
            fs::remove_all(results, error);
        }
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return result;
    };
    // The state must be in place before the start below, which brings the device up from the files
    // in `root`.
    if (settings.snapshot && !load_state(*settings.snapshot, root)) {
        return finish(false, "cannot copy the snapshot " + settings.snapshot->string());
    }
    Words start = {"start", "--display", test.display.name};
    if (test.display.landscape) {
        start.push_back("--landscape");
    }
    // The errors go to a file of their own so that they can become the test's message. text_of
    // reads it before finish removes `work`.
    fs::path start_said = work / "start.txt";
    if (run_tool(settings, root, start, log, start_said) != 0) {
        return finish(false, "the device did not start: " + text_of(start_said));
    }
    std::optional<pid_t> video;
    if (!results.empty()) {
        // The recorder runs beside the replay, so it is started without waiting. If it cannot be
        // started, the test goes on without a video.
        video = start_tool(settings, root, {"screenrecord", (results / "session.webp").string()},
                           work / "screenrecord.txt");
    }
    Words replay = {"replay", fs::absolute(test.recording).string(), "--fast"};
    if (!results.empty()) {
        replay.insert(replay.end(), {"--results", results.string()});
    }
    if (settings.update) {
        replay.push_back("--update");
    }
    fs::path said = work / "replay.txt";
    bool passed = run_tool(settings, root, replay, log, said) == 0;
    std::string message = text_of(said);
    // The replay's errors went to their own file, so they are added to the log here to keep it
    // complete.
    std::ofstream(log, std::ios::app) << message << "\n";
    if (video) {
        // The recorder is ended and waited for while the device still runs, and before finish may
        // remove the folder it writes to.
        kill(*video, SIGTERM);
        wait_for_child(*video);
    }
    // The screen and log are asked of the running device, so this must come before finish stops
    // it.
    if (!passed && !results.empty()) {
        run_tool(settings, root, {"screenshot", (results / "screen.png").string()}, log);
        run_tool(settings, root, {"log"}, results / "log.txt");
    }
    return finish(passed, passed ? "" : message);
}

} // namespace devsim
