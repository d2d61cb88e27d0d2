// `devsim record`: follows the event log file as `log --follow` does and turns its `input`
// entries into a recording. Ends on SIGINT or SIGTERM, which `record --stop` sends to the process
// that holds the device's recording lock, or when the device's server ends.
#include "record_commands.h"

#include "../device/requests.h"
#include "record_commands.h"
#include "../device/event_log_reader.h"
#include "recording.h"
#include "../device/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// The lock a recording holds while it runs; its holder is the recording's process.
fs::path lock_file(const fs::path& root) {
    return device::DeviceLayout{root}.run() / "recording.lock";
}

flock whole_file_lock() {
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

// The process that holds the recording lock, or nothing.
std::optional<pid_t> lock_holder(int file) {
    flock lock = whole_file_lock();
    if (fcntl(file, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) {
        return std::nullopt;
    }
    return lock.l_pid;
}

device::UniqueFd open_process(pid_t pid) {
    return device::UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
}

std::optional<pid_t> server_pid(const fs::path& root) {
    auto status =
        ask_device(root, device::protocol::QueryRequest{device::protocol::QueryTopic::Status, 0});
    if (!status || !status->status) {
        return std::nullopt;
    }
    return status->status->server_pid;
}

class RecordingFile {
  public:
    explicit RecordingFile(const fs::path& path) : out_(path, std::ios::trunc) {}
    bool good() const { return out_.good(); }
    void write(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            out_ << line << "\n";
            if (line.starts_with(Recorder::not_replayed)) {
                report("an input with no devsim command is kept in the recording as a comment");
            }
        }
        // Flushed at once: a recording cut short keeps what came before.
        out_.flush();
    }

  private:
    std::ofstream out_;
};

// Writes what one line of the log completes; a line that is no entry the recorder can read is
// skipped, and said so, and the recording goes on.
void take_entry(Recorder& recorder, RecordingFile& output, const std::string& line) {
    auto entry = Json::parse(line, nullptr, false);
    std::string reason = "it is not a JSON object";
    if (entry.is_object()) {
        try {
            output.write(recorder.take(entry));
            return;
        } catch (const nlohmann::json::exception& error) {
            reason = error.what();
        }
    }
    constexpr std::size_t shown = 200;
    report("skipped the log's line " +
           (line.size() > shown ? line.substr(0, shown) + "..." : line) + ": " + reason);
}

} // namespace

bool note_for_recordings(DeviceConnection& connection, const std::vector<std::string>& words) {
    std::string command;
    for (const auto& word : words) {
        command += (command.empty() ? "" : " ") + quote_word(word);
    }
    return ask_on(connection, device::protocol::ToolRecordRequest{command}).has_value();
}

int record(const fs::path& root, const fs::path& file) {
    auto server = server_pid(root);
    if (!server) {
        return 1;
    }
    device::UniqueFd lock(open(lock_file(root).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    flock exclusive = whole_file_lock();
    if (!lock.valid() || fcntl(lock.get(), F_SETLK, &exclusive) != 0) {
        auto holder = lock.valid() ? lock_holder(lock.get()) : std::nullopt;
        report(holder ? "a recording of this device runs already (pid " + std::to_string(*holder) +
                            "): devsim record --stop ends it"
                      : "cannot take the recording lock " + lock_file(root).string());
        return 1;
    }
    // The lock says which file it records into, for `devsim mark`.
    std::string recorded = fs::absolute(file).string();
    if (ftruncate(lock.get(), 0) != 0 || pwrite(lock.get(), recorded.data(), recorded.size(), 0) !=
                                             static_cast<ssize_t>(recorded.size())) {
        report("cannot write the recording lock " + lock_file(root).string());
        return 1;
    }
    auto log_file = device::DeviceLayout{root}.event_log();
    auto reader = EventLogReader::open(log_file, 0);
    if (!reader) {
        report(reader.failure().message);
        return 1;
    }
    reader->next_lines(); // what happened before the recording is not part of it
    RecordingFile output(file);
    if (!output.good()) {
        report("cannot write " + file.string());
        return 1;
    }
    device::UniqueFd signals = stop_signals();
    device::UniqueFd changes(inotify_init1(IN_CLOEXEC));
    device::UniqueFd server_process = open_process(*server);
    if (!signals.valid() || !changes.valid() || !server_process.valid() ||
        inotify_add_watch(changes.get(), log_file.c_str(), IN_MODIFY) < 0) {
        report(std::string("cannot watch the device: ") + std::strerror(errno));
        return 1;
    }
    output.write(
        {"# devsim recording of " + quote_word(root.string()) + "; devsim replay FILE plays it.",
         "# pause MS: the time from the start of one command to the start of the next."});
    std::cout << "recording " << root.string() << " into " << file.string()
              << ": Ctrl-C or devsim record --stop ends it" << std::endl;
    Recorder recorder;
    for (bool stopping = false;;) {
        for (const auto& line : reader->next_lines()) {
            take_entry(recorder, output, line);
        }
        if (stopping) {
            break;
        }
        pollfd watched[] = {{signals.get(), POLLIN, 0},
                            {changes.get(), POLLIN, 0},
                            {server_process.get(), POLLIN, 0}};
        if (poll(watched, 3, -1) < 0 && errno != EINTR) {
            break;
        }
        // The last entries are read once more after the signal or the server's end.
        stopping = (watched[0].revents | watched[2].revents) != 0;
        if (watched[1].revents != 0) {
            char events[4096];
            [[maybe_unused]] auto drained = read(changes.get(), events, sizeof events);
        }
    }
    output.write(recorder.finish());
    std::cout << "recording ended: " << file.string() << std::endl;
    return 0;
}

std::optional<fs::path> running_recording(const fs::path& root) {
    device::UniqueFd lock(open(lock_file(root).c_str(), O_RDONLY | O_CLOEXEC));
    if (!lock.valid() || !lock_holder(lock.get())) {
        return std::nullopt;
    }
    char path[4096];
    ssize_t got = pread(lock.get(), path, sizeof path, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    return fs::path(std::string(path, static_cast<std::size_t>(got)));
}

int stop_recording(const fs::path& root) {
    if (!fs::is_directory(device::DeviceLayout{root}.run())) {
        report(no_device_message(root));
        return 1;
    }
    device::UniqueFd lock(open(lock_file(root).c_str(), O_RDONLY | O_CLOEXEC));
    auto holder = lock.valid() ? lock_holder(lock.get()) : std::nullopt;
    device::UniqueFd process = holder ? open_process(*holder) : device::UniqueFd();
    // Asked again with the process held: the pid cannot now name another process.
    if (!process.valid() || lock_holder(lock.get()) != holder) {
        report("no recording of the device at " + root.string() + " runs");
        return 1;
    }
    if (syscall(SYS_pidfd_send_signal, process.get(), SIGTERM, nullptr, 0) != 0) {
        report(std::string("cannot stop the recording: ") + std::strerror(errno));
        return 1;
    }
    pollfd ended{process.get(), POLLIN, 0};
    while (poll(&ended, 1, 10000) < 0 && errno == EINTR) {
    }
    if (ended.revents == 0) {
        report("the recording did not end within 10 s");
        return 1;
    }
    std::cout << "recording stopped\n";
    return 0;
}

} // namespace devsim
