/*
 * Starts host programs, drives a device through the devsim program, and reads the device's state
 * back for tests. DeviceTest's device calls go through devsim(), which hands a full command line
 * to run_command(); what they share is the folder tree under root_, set up in SetUp() and removed
 * in TearDown(). Queries parse the JSON that devsim prints, and waits on the device pass their
 * timeout on to devsim. Waits on host processes and files poll here instead, through wait_until().
 */
#include "device_fixture.h"

#include "../../platform/common/command_line.h"
#include "spawned_program.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tapdock::testing {

namespace fs = std::filesystem;

// Collects both output streams and then the exit code. If the program cannot start, err holds the
// reason and exit_code keeps its initial value.
CommandResult run_command(const std::vector<std::string>& arguments) {
    CommandResult result;
    SpawnedProgram program(arguments, Piped{}, Piped{});
    if (!program.started()) {
        result.err =
            "cannot start " + arguments.at(0) + ": " + std::strerror(program.start_error());
        return result;
    }
    device::UniqueFd* pipes[2] = {&program.output_pipe(), &program.error_pipe()};
    std::string* targets[2] = {&result.out, &result.err};
    pollfd streams[2] = {{pipes[0]->get(), POLLIN, 0}, {pipes[1]->get(), POLLIN, 0}};
    int open_streams = 2;
    // Both pipes are drained in one loop, because a program that fills one pipe while only the
    // other is being read would block and never end.
    while (open_streams > 0) {
        if (poll(streams, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int index = 0; index < 2; ++index) {
            if (streams[index].fd < 0 || streams[index].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t got = read(streams[index].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[index]->append(buffer, static_cast<std::size_t>(got));
            } else {
                // End of output arrives here as a read of 0. poll() skips a negative descriptor,
                // so the entry can stay in the array and the indexes still match pipes and
                // targets.
                pipes[index]->reset();
                streams[index].fd = -1;
                --open_streams;
            }
        }
    }
    result.exit_code = program.wait();
    return result;
}

// A zombie counts as ended, although its /proc entry remains until its parent collects it. The
// name in parentheses may itself hold a parenthesis, so the search is for the last one: in "12 (a)
// b) S 1" the state letter S stands two characters after it.
bool process_exists(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto after_name = text.rfind(')');
    return !text.empty() && after_name != std::string::npos && text[after_name + 2] != 'Z';
}

// Finds processes whose whole command line matches, word for word and in order. The kernel ends
// each argument with a zero byte, so {"a", "bc"} is compared as a, zero, b, c, zero.
std::vector<int> processes_running(const std::vector<std::string>& command_line) {
    std::string wanted;
    for (const auto& word : command_line) {
        wanted += word;
        wanted.push_back('\0');
    }
    std::vector<int> found;
    std::error_code error;
    // With the error code passed in, a /proc that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // Read with read(): a process that ends meanwhile fails the read (ESRCH), which the
        // stream library would throw for.
        std::string text;
        int file = open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t got; file >= 0 && (got = read(file, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        if (file >= 0) {
            close(file);
        }
        int pid = std::stoi(name);
        // The process may have ended since its command line was read, so it is looked up once more
        // before it is reported.
        if (text == wanted && process_exists(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

namespace {

// Looks at `done` every 10 ms until it holds or `seconds` have passed: for what happens outside
// the device, which says nothing of it.
template <typename Done> bool wait_until(Done done, double seconds) {
    // The condition is tested before the clock, so it gets at least one look even with a wait of 0
    // seconds, and one more after the last sleep.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

// All the processes must be gone in the same pass; an empty list holds at once.
bool wait_until_ended(const std::vector<int>& pids, double seconds) {
    return wait_until(
        [&pids] {
            for (int pid : pids) {
                if (process_exists(pid)) {
                    return false;
                }
            }
            return true;
        },
        seconds);
}

bool wait_until_gone(const fs::path& path, double seconds) {
    return wait_until(
        [&path] {
            std::error_code error;
            // symlink_status() looks at the link itself, so a link whose target is missing still
            // counts as present.
            return !fs::exists(fs::symlink_status(path, error));
        },
        seconds);
}

fs::path build_folder() {
    return TAPDOCK_BUILD_DIR;
}
fs::path devsim_path() {
    return build_folder() / "bin" / "devsim";
}
fs::path package_folder() {
    return build_folder() / "package";
}
fs::path test_programs_folder() {
    return build_folder() / "test-programs";
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp() writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a zero byte; path_ is taken from that buffer afterwards.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = name.data();
    reaper_.emplace(path_, devsim_path());
}

TemporaryFolder::~TemporaryFolder() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void DeviceTest::SetUp() {
    folder_.emplace("tapdock-device");
    // root_ has to be set before the first devsim() call, which puts it on the command line.
    root_ = folder_->path() / "device";
    std::vector<std::string> start = {"start"};
    for (const auto& option : start_options()) {
        start.push_back(option);
    }
    auto started = devsim(start);
    ASSERT_EQ(started.exit_code, 0) << started.err;
}

void DeviceTest::TearDown() {
    // The device is stopped while its folder still exists, since devsim is given a root inside it.
    // EXPECT rather than ASSERT lets the folder be released even when stopping fails.
    auto stopped = devsim({"stop"});
    EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
    folder_.reset();
}

// {"ps", "--json"} becomes the path of devsim, --root, root_, ps, --json: the root goes before the
// subcommand.
CommandResult DeviceTest::devsim(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {devsim_path().string(), "--root", root_.string()});
    return run_command(arguments);
}

// A failing exit code marks the test as failed but does not stop it, so callers still get whatever
// was printed, perhaps nothing, and have to cope with an empty string. The text for the message is
// built first because the arguments are moved away.
std::string DeviceTest::devsim_ok(std::vector<std::string> arguments) const {
    std::string shown;
    for (const auto& argument : arguments) {
        shown += argument + " ";
    }
    auto result = devsim(std::move(arguments));
    EXPECT_EQ(result.exit_code, 0) << "devsim " << shown << ": " << result.err;
    return result.out;
}

Json DeviceTest::query(const std::string& what) const {
    return Json::parse(devsim_ok({what, "--json"}));
}

std::vector<Json> DeviceTest::log() const {
    std::vector<Json> entries;
    std::istringstream lines(devsim_ok({"log", "--json"}));
    std::string line;
    while (std::getline(lines, line)) {
        entries.push_back(Json::parse(line));
    }
    return entries;
}

// Gives a mark to pass to wait_log() as `after`; an empty log gives 0.
std::uint64_t DeviceTest::last_sequence() const {
    auto entries = log();
    return entries.empty() ? 0 : entries.back()["seq"].get<std::uint64_t>();
}

void DeviceTest::install_package() const {
    devsim_ok({"push", package_folder().string(), install_folder});
    devsim_ok({"push", test_programs_folder().string(), install_folder});
}

// Maps a device path into the fs folder under root_: \Windows\a.exe becomes
// root_/fs/Windows/a.exe. The leading backslash yields an empty first component, which is skipped,
// as are doubled ones.
fs::path DeviceTest::host_path(const std::string& device_path) const {
    fs::path path = root_ / "fs";
    std::string component;
    std::istringstream parts(device_path);
    while (std::getline(parts, component, '\\')) {
        if (!component.empty()) {
            path /= component;
        }
    }
    return path;
}

void DeviceTest::write_device_file(const std::string& device_path,
                                   const std::string& contents) const {
    fs::path path = host_path(device_path);
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes unchanged, and an existing file is replaced. The temporary
    // stream closes at the end of the statement, so the contents are handed to the system before
    // the method returns.
    std::ofstream(path, std::ios::binary) << contents;
}

int DeviceTest::run(const std::string& device_path,
                    const std::optional<std::string>& parameters) const {
    std::vector<std::string> arguments = {"run", device_path};
    // devsim run takes the command line as words, which it joins into the same line again.
    if (parameters) {
        for (auto& word : device::command_line_words(std::string_view(*parameters))) {
            arguments.push_back(std::move(word));
        }
    }
    std::string out = devsim_ok(arguments);
    // devsim prints a number, which is returned; no output gives 0.
    return out.empty() ? 0 : std::stoi(out);
}

int DeviceTest::open_settings() const {
    // The mark is taken before the program starts, so a window shown before the wait begins is
    // still found, while entries from earlier runs do not satisfy it.
    std::uint64_t before = last_sequence();
    int pid = run(settings_program);
    wait_log("window-shown", "class=Dialog", before);
    return pid;
}

int DeviceTest::run_launcher() const {
    std::uint64_t before = last_sequence();
    int pid = run(launcher_path);
    // The wait applies only when a taskbar window exists. It looks for an entry made by this very
    // process: pid 12 gives the field by_pid=12.
    if (top_level_window("HHTaskBar")) {
        wait_log("wndproc-set", "by_pid=" + std::to_string(pid), before);
    }
    return pid;
}

// Returns -1000 both when devsim prints nothing and when the exit_code it reports is not a number.
int DeviceTest::wait_exit(int pid, double seconds) const {
    auto out =
        devsim_ok({"wait", "exit", std::to_string(pid), "--timeout", std::to_string(seconds)});
    if (out.empty()) {
        return -1000;
    }
    auto exit_code = Json::parse(out)["exit_code"];
    return exit_code.is_number() ? exit_code.get<int>() : -1000;
}

// An empty `field` leaves the filter out. When devsim prints nothing the result is a null Json,
// and a failing exit code has already been recorded by devsim_ok().
Json DeviceTest::wait_log(const std::string& event, const std::string& field, std::uint64_t after,
                          double seconds) const {
    std::vector<std::string> arguments = {"wait",
                                          "log",
                                          event,
                                          "--timeout",
                                          std::to_string(seconds),
                                          "--after",
                                          std::to_string(after)};
    if (!field.empty()) {
        arguments.push_back("--field");
        arguments.push_back(field);
    }
    auto out = devsim_ok(arguments);
    return out.empty() ? Json() : Json::parse(out);
}

void DeviceTest::wait_window(const std::string& class_or_text, double seconds) const {
    devsim_ok({"wait", "window", class_or_text, "--timeout", std::to_string(seconds)});
}

Json DeviceTest::wait_object(const std::string& name, const std::string& field,
                             double seconds) const {
    std::vector<std::string> arguments = {"wait", "object", name, "--timeout",
                                          std::to_string(seconds)};
    if (!field.empty()) {
        arguments.push_back("--field");
        arguments.push_back(field);
    }
    auto out = devsim_ok(arguments);
    return out.empty() ? Json() : Json::parse(out);
}

// An unknown pid gives a null Json, so callers should check before reading its fields.
Json DeviceTest::process(int pid) const {
    for (const auto& entry : query("ps")) {
        if (entry["pid"] == pid) {
            return entry;
        }
    }
    return Json();
}

// The first window of that class in devsim's order is taken.
std::optional<Json> DeviceTest::top_level_window(const std::string& class_name) const {
    for (const auto& window : query("windows")) {
        if (window["class"] == class_name) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<Json> DeviceTest::named_event(const std::string& name) const {
    for (const auto& object : query("objects")) {
        if (object["name"] == name) {
            return object;
        }
    }
    return std::nullopt;
}

// Without a taskbar window the handle is 0, and taskbar_procedure_owner() likewise gives a null
// Json.
std::uint64_t DeviceTest::taskbar() const {
    auto window = top_level_window("HHTaskBar");
    return window ? (*window)["hwnd"].get<std::uint64_t>() : 0;
}

Json DeviceTest::taskbar_procedure_owner() const {
    auto window = top_level_window("HHTaskBar");
    return window ? (*window)["proc_pid"] : Json();
}

int DeviceTest::shell_pid() const {
    return query("status")["shell_pid"].get<int>();
}

} // namespace tapdock::testing
