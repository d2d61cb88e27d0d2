// Making, starting and stopping a device.
#include "device.h"
#include "../device/requests.h"
#include "../device/copy.h"
#include "../device/liveness.h"
#include "../device/registry.h"
#include "../device/display_profile.h"
#include "../device/server_lock.h"

#include "../../../platform/common/shortcut_file.h"
#include "../../../platform/common/text.h"
#include "../../../platform/server/server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* fresh_folders[] = {"Windows", "Program Files", "My Documents", "Temp"};
constexpr const char* platform_program_files[] = {"shell32.exe", "tmail.exe", "wceload.exe"};

// Whether the device's copy of a program has the source's size and time, as copy_to_device left it.
bool unchanged_on_device(const fs::path& file_system, const std::u16string& device_path,
                         const fs::path& source) {
    auto copy = device::host_path_of(file_system, device_path);
    struct stat copied {};
    struct stat original {};
    return copy && stat(copy->c_str(), &copied) == 0 && stat(source.c_str(), &original) == 0 &&
           copied.st_size == original.st_size && copied.st_mtim.tv_sec == original.st_mtim.tv_sec &&
           copied.st_mtim.tv_nsec == original.st_mtim.tv_nsec;
}

bool make_device_folders(const device::DeviceLayout& layout) {
    std::error_code error;
    // A folder devsim makes is its owner's alone; a folder that was there keeps its mode.
    bool new_root = !fs::exists(layout.root, error);
    fs::create_directories(layout.file_system(), error);
    fs::create_directories(layout.run(), error);
    if (error) {
        std::cerr << "devsim: cannot make the device at " << layout.root << ": " << error.message()
                  << "\n";
        return false;
    }
    if (new_root) {
        chmod(layout.root.c_str(), 0700);
    }
    chmod(layout.run().c_str(), 0700);
    return true;
}

// A new device's Start menu lists the device's own programs that a person starts: a shortcut
// each, as the device's image brings them, which the person may remove like any other.
bool write_start_menu_shortcuts(const device::DeviceLayout& layout) {
    fs::path folder = layout.file_system() / "Windows" / "Start Menu" / "Programs";
    std::error_code error;
    fs::create_directories(folder, error);
    std::ofstream shortcut(folder / "Messaging.lnk", std::ios::binary);
    shortcut << device::write_shortcut({u"\\Windows\\tmail.exe", u""});
    shortcut.close();
    if (error || !shortcut) {
        std::cerr << "devsim: cannot make the device's Start menu in " << folder << "\n";
        return false;
    }
    return true;
}

bool copy_device_programs(const device::DeviceLayout& layout, const fs::path& programs) {
    std::error_code error;
    bool new_device = !fs::exists(layout.file_system() / "Windows", error);
    for (const char* folder : fresh_folders) {
        fs::create_directories(layout.file_system() / folder, error);
    }
    if (new_device && !write_start_menu_shortcuts(layout)) {
        return false;
    }
    for (const char* program : platform_program_files) {
        fs::path source = programs / program;
        if (!fs::is_regular_file(source)) {
            std::cerr << "devsim: the device's own program " << source
                      << " is missing; build the project first\n";
            return false;
        }
        std::u16string device_path = u"\\Windows\\" + device::to_utf16(program);
        if (!unchanged_on_device(layout.file_system(), device_path, source) &&
            !copy_to_device(layout, device_path, source)) {
            return false;
        }
    }
    return true;
}

// Runs the server in a process of its own that outlives this command, holding `lock`: in a
// session of its own, this command's child until the command ends (one fork, where a daemon's
// second would only spare a starter that outlives it a zombie: this command ends once the
// device runs, and reaps a server that failed to start).
int launch_server(device::server::DeviceSettings settings, const device::UniqueFd& lock) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::cerr << "devsim: pipe: " << std::strerror(errno) << "\n";
        return 1;
    }
    pid_t child = fork();
    if (child < 0) {
        std::cerr << "devsim: fork: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        setsid();
        int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        fs::path log = settings.layout.run() / "server.log";
        int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dup2(null_input, 0);
        dup2(output, 1);
        dup2(output, 2);
        // What the server keeps: the pipe's end, and the lock as descriptor 3 (close-on-exec,
        // so that no device program holds it).
        int kept_ready = fcntl(ready[1], F_DUPFD_CLOEXEC, 4);
        if (kept_ready < 0 || (lock.get() != 3 && dup3(lock.get(), 3, O_CLOEXEC) < 0)) {
            _exit(1);
        }
        close_range(4, static_cast<unsigned>(kept_ready - 1), 0);
        close_range(static_cast<unsigned>(kept_ready + 1), ~0u, 0);
        ready[1] = kept_ready;
        if (chdir("/") != 0) {
            _exit(1);
        }
        pid_t self = getpid();
        record_lock_holder(3, self);
        register_device(self, settings.layout.root);
        int code = device::server::run_server(std::move(settings), ready[1]);
        unregister_device(self);
        _exit(code);
    }
    close(ready[1]);
    std::string answer;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(ready[0], buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (answer.size() == 1 && answer[0] == '\0') {
        return 0;
    }
    int status = 0;
    waitpid(child, &status, 0); // it has ended, or ends having said why
    std::cerr << "devsim: the device server did not start: "
              << (answer.empty() ? "it ended at once\n" : answer);
    return 1;
}

// The server closes its connections just before it ends: wait for the end itself, which its
// pidfd reports the moment it happens (the server is not this command's child).
void wait_until_gone(pid_t pid) {
    device::UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (!process.valid()) {
        return; // it has gone already
    }
    pollfd ended{process.get(), POLLIN, 0};
    while (poll(&ended, 1, 5000) < 0 && errno == EINTR) {
    }
}

// Without the server's pid: until its lock is free, which it is once the server has ended (for
// at most as long as for a pid).
void wait_until_unlocked(const fs::path& root) {
    device::UniqueFd lock(
        open(device::DeviceLayout{root}.server_lock().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lock.valid() && flock(lock.get(), LOCK_SH | LOCK_NB) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the started device's shell shows its taskbar, unless it runs without a shell.
bool shell_ready(const fs::path& root, const StartOptions& options) {
    if (options.no_shell) {
        return true;
    }
    auto early = EarlyRequest::of(device::protocol::WaitForWindowRequest{u"HHTaskBar", 10000});
    auto connection = connect_or_report(root, &early);
    if (!connection) {
        return false;
    }
    auto ready = connection->receive<device::protocol::WaitForWindowRequest>();
    if (!ready || !ready->window) {
        std::cerr << "devsim: the shell did not show its taskbar\n";
        return false;
    }
    return true;
}

// The lock that makes this command the device's one starter, or an invalid descriptor once the
// device answers, started by another command meanwhile.
device::Result<device::UniqueFd> lock_or_join(const device::DeviceLayout& layout) {
    // Longer than a start that has the lock takes: its server's start and its shell's.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (DeviceConnection::open(layout.root)) {
            return device::UniqueFd{};
        }
        auto lock = take_server_lock(layout);
        if (!lock || lock->valid()) {
            return lock;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return device::Failure{1, unanswering_message(layout.root, device_state(layout.root))};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The profile a start asks for: the options' where they give one, the remembered one otherwise.
DisplayProfile asked_profile(const fs::path& root, const StartOptions& options) {
    DisplayProfile profile = remembered_profile(root).value_or(DisplayProfile{});
    if (options.display) {
        profile = {*options.display, options.landscape};
    } else if (options.landscape_given) {
        profile.landscape = true;
    }
    return profile;
}

// A running device is left as it runs: a start that asks for another profile is refused.
int answer_running(const fs::path& root, const StartOptions& options) {
    if (options.display || options.landscape_given) {
        auto running = running_profile(root);
        DisplayProfile asked = asked_profile(root, options);
        if (running && *running != asked) {
            report("the device at " + root.string() + " runs with the " + profile_text(*running) +
                   " display; stop it to start it with " + profile_text(asked));
            return 1;
        }
    }
    std::cout << "device at " << root.string() << " is already running\n";
    return 0;
}

} // namespace

bool make_device(const device::DeviceLayout& layout, const fs::path& programs) {
    return make_device_folders(layout) && copy_device_programs(layout, programs);
}

int start_device(const fs::path& root, const StartOptions& options, const fs::path& programs) {
    if (DeviceState state = device_state(root); state.liveness == Liveness::running) {
        return answer_running(root, options);
    } else if (state.liveness == Liveness::unanswering) {
        report(unanswering_message(root, state));
        return 1;
    }
    device::server::DeviceSettings settings;
    settings.layout = device::DeviceLayout{root};
    DisplayProfile profile = asked_profile(root, options);
    auto display = device::server::display_named(profile.name, profile.landscape);
    if (!display) {
        std::cerr << "devsim: unknown display " << profile.name << "\n";
        return 2;
    }
    if (!make_device_folders(settings.layout)) {
        return 1;
    }
    // One server per device: of two starts at once, the one that takes the lock starts it and
    // the other waits until it answers.
    auto lock = lock_or_join(settings.layout);
    if (!lock) {
        std::cerr << "devsim: " << lock.failure().message << "\n";
        return 1;
    }
    if (!lock->valid()) {
        if (!shell_ready(root, options)) {
            return 1;
        }
        return answer_running(root, options);
    }
    settings.display = *display;
    settings.platform_programs = programs;
    settings.long_hold_delay = options.long_hold_delay;
    settings.start_shell = !options.no_shell;
    settings.trace = options.trace;
    if (!copy_device_programs(settings.layout, programs)) {
        return 1;
    }
    if (int failed = launch_server(settings, *lock); failed != 0) {
        return failed;
    }
    if (!remember_profile(root, profile)) {
        report("cannot keep the display profile in " + root.string());
    }
    if (!shell_ready(root, options)) {
        return 1;
    }
    std::cout << "device running at " << root.string() << "\n";
    return 0;
}

int reboot_device(const fs::path& root) {
    auto rebooted = ask_device(root, device::protocol::RebootRequest{});
    if (!rebooted || !shell_ready(root, StartOptions{})) {
        return 1;
    }
    std::cout << "device restarted\n";
    return 0;
}

int stop_device(const fs::path& root) {
    // The shutdown goes out once the greeting is answered, not behind it: the server takes what
    // a peer sent even after the peer has gone, and a stop that gave up on a server stopped by a
    // signal must not end the device once it is continued.
    DeviceState state = device_state(root);
    if (state.liveness == Liveness::unanswering || state.liveness == Liveness::starting) {
        report(unanswering_message(root, state));
        return 1;
    }
    auto& connection = state.connection;
    if (!connection) {
        if (!fs::exists(device::DeviceLayout{root}.file_system())) {
            report(no_device_message(root));
            return 1;
        }
        std::cout << "device at " << root.string() << " is not running\n";
        return 0;
    }
    if (!connection->transact(device::protocol::ShutdownRequest{})) {
        if (connection->timed_out()) {
            state.liveness = Liveness::unanswering;
            report(unanswering_message(root, state));
            return 1;
        }
        return report_lost(*connection);
    }
    // The server that answered holds the lock, into which it wrote its pid before it took any
    // connection; its end closes the connection too. Should that write have failed, the closed
    // connection and then the free lock tell when it has ended.
    if (state.server_pid != 0) {
        wait_until_gone(state.server_pid);
    } else {
        if (!connection->wait_until_closed(std::chrono::seconds(5))) {
            state.liveness = Liveness::unanswering;
            report(unanswering_message(root, state));
            return 1;
        }
        wait_until_unlocked(root);
    }
    std::cout << "device stopped\n";
    return 0;
}

} // namespace devsim
