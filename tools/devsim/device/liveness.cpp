#include "liveness.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

// The pid the lock's holder wrote into it; 0 when there is none (yet) or it is not a number.
pid_t written_holder(int lock) {
    char text[24] = {};
    ssize_t got = pread(lock, text, sizeof text - 1, 0);
    pid_t pid = 0;
    if (got <= 0 || std::from_chars(text, text + got, pid).ec != std::errc{} || pid < 0) {
        return 0;
    }
    return pid;
}

// Whether the process is stopped by a signal, as the state letter in /proc/PID/stat says.
bool stopped_by_signal(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command's name, which is in parentheses and may hold any byte.
    std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

// The server's pid and whether it is stopped, for a device whose lock it holds.
void read_holder(int lock, DeviceState& state) {
    state.server_pid = written_holder(lock);
    state.suspended = state.server_pid != 0 && stopped_by_signal(state.server_pid);
}

} // namespace

void record_lock_holder(int lock, pid_t server_pid) {
    // Written over the last holder's pid and cut to its length only where that was longer,
    // never truncated to nothing first: the file keeps its one block, which a file system that
    // discards freed blocks would otherwise wait for the disk to free (and a reader meanwhile
    // finds a pid, not an empty file). Should the write fail, the file is emptied, so that no
    // earlier pid stays; the lock still holds, and a command that finds it held names no pid.
    std::string text = std::to_string(server_pid) + "\n";
    auto length = static_cast<off_t>(text.size());
    bool written = pwrite(lock, text.data(), text.size(), 0) == static_cast<ssize_t>(length);
    struct stat file {};
    if (fstat(lock, &file) == 0 && file.st_size != (written ? length : 0)) {
        [[maybe_unused]] int cut = ftruncate(lock, written ? length : 0);
    }
}

DeviceState device_state(const std::filesystem::path& root, const EarlyRequest* early) {
    device::DeviceLayout layout{root};
    DeviceState state;
    device::UniqueFd lock(open(layout.server_lock().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock.valid()) {
        return state; // no lock: no server was ever started here
    }
    // A shared lock is had only while no server holds the exclusive one.
    if (flock(lock.get(), LOCK_SH | LOCK_NB) == 0) {
        return state;
    }
    auto connection = DeviceConnection::open(root, early);
    // Read once the server has answered, if it has: the pid it wrote before it took connections.
    read_holder(lock.get(), state);
    if (connection) {
        state.liveness = Liveness::running;
        state.connection.emplace(std::move(*connection));
    } else {
        state.liveness = connection.failure().code == DeviceConnection::unanswered
                             ? Liveness::unanswering
                             : Liveness::starting;
    }
    return state;
}

DeviceState unanswering_state(const std::filesystem::path& root) {
    DeviceState state;
    device::UniqueFd lock(
        open(device::DeviceLayout{root}.server_lock().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.valid() && flock(lock.get(), LOCK_SH | LOCK_NB) != 0) {
        state.liveness = Liveness::unanswering;
        read_holder(lock.get(), state);
    }
    return state;
}

std::string unanswering_message(const std::filesystem::path& root, const DeviceState& state) {
    std::string log = (device::DeviceLayout{root}.run() / "server.log").string();
    if (state.liveness != Liveness::unanswering) {
        return "the device at " + root.string() + " is being started" +
               (state.server_pid == 0 ? std::string()
                                      : " (its server, pid " + std::to_string(state.server_pid) +
                                            ", takes no connection yet)") +
               "; try again once it has started";
    }
    std::string pid = std::to_string(state.server_pid);
    std::string held = "the device at " + root.string() + " is held by its server (pid " + pid +
                       "), which did not answer";
    if (state.suspended) {
        return held + " (stopped by a signal: kill -CONT " + pid + " continues it)";
    }
    return held + " (running, not answering); " + log + " may say why. End it with kill " + pid +
           " (kill -9 " + pid + " if it stays), then devsim start";
}

} // namespace devsim
