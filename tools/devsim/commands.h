// The device tool's commands. Each returns the tool's exit code: 0 on success, 1 when the device
// refused or failed, 2 for a wrong use of the tool.
#pragma once

#include "device_connection.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

struct StartOptions {
    // The display profile asked for; without one the device's remembered profile (qvga
    // portrait for a new device).
    std::optional<std::string> display;
    bool landscape = false;
    bool landscape_given = false;
    bool long_hold_delay = false;
    bool no_shell = false;
    bool trace = false;
};

int start_device(const std::filesystem::path& root, const StartOptions& options,
                 const std::filesystem::path& programs);
int stop_device(const std::filesystem::path& root);
// The soft reset: every program ends as on a power cycle, the shell starts again.
int reboot_device(const std::filesystem::path& root);
// Makes what a fresh device has in its folder, leaving what is there already: fs/ with its
// folders and the device's own programs, run/.
bool make_device(const device::DeviceLayout& layout, const std::filesystem::path& programs);
// Stops the device if it runs and returns its folder to a fresh device's state; refuses a folder
// that is not a device's.
int erase_device(const std::filesystem::path& root, const std::filesystem::path& programs);
// Copies a device file or folder to the host: into HOST-PATH when that is a folder, else as it.
int pull(const std::filesystem::path& root, const std::string& device_path,
         const std::filesystem::path& host_path);
// Hands a CAB archive or a package folder to the device's installer; prints the installer's pid.
int install_package(const std::filesystem::path& root, const std::filesystem::path& package);
// Asks the device's installer to remove the installed application; prints the installer's pid.
int uninstall_application(const std::filesystem::path& root, const std::string& name);
// Copies host files onto the device without the installer.
int push_files(const std::filesystem::path& root, const std::filesystem::path& source,
               const std::string& device_path);
// Starts a device program with the words joined into its command line (common/command_line.h),
// so that each word arrives whole; prints its pid.
int run_program(const std::filesystem::path& root, const std::string& path,
                const std::vector<std::string>& words);
// Ends a device process as TerminateProcess does, with that exit code; returns once it has ended.
// PROCESS is a pid or the device path of the one program running from it.
int kill_process(const std::filesystem::path& root, const std::string& process, int exit_code);
// The installed applications, from the installer's records in \Windows\AppMgr.
int show_apps(const std::filesystem::path& root, bool json);
// Every device running on this machine.
int show_devices(bool json);
int show_query(const std::filesystem::path& root, device::protocol::QueryTopic what, bool json);
struct LogOptions {
    bool json = false;
    bool follow = false; // new entries as they come, until the device stops
    std::uint64_t after = 0;
    std::string event; // only this event
    long long pid = 0; // only this process's entries (0: every process's)
    std::string since; // a sequence number, or a duration back from the device's last entry
    std::vector<std::string> fields; // KEY=VALUE each entry must carry
};
// The event log from its file, on a running or a stopped device.
int show_log(const std::filesystem::path& root, const LogOptions& options);
int signal_event(const std::filesystem::path& root, const std::string& name);

struct WaitOptions {
    std::string target; // exit, window, log
    std::string subject;
    std::string field;
    std::uint64_t after = 0;
    double timeout_seconds = 10;
};
int wait_for(const std::filesystem::path& root, const WaitOptions& options);

int stylus(const std::filesystem::path& root, const std::string& action, int x, int y);
// One tap, or two in a row, which the device takes for a double tap.
int tap(const std::filesystem::path& root, int x, int y, int taps = 1);
int tap_on(DeviceConnection& connection, int x, int y, int taps);
int hold(const std::filesystem::path& root, int x, int y, int milliseconds);
int send_message(const std::filesystem::path& root, const std::string& window,
                 const std::string& message, const std::string& wparam, const std::string& lparam);
int shell_command(const std::filesystem::path& root, device::protocol::ShellCommand command);
int answer(const std::filesystem::path& root, const std::string& answer);
// Turns the screen to landscape or back to portrait.
int rotate_screen(const std::filesystem::path& root, bool landscape);
int inject_fault(const std::filesystem::path& root, device::protocol::Fault what, unsigned count);

// A connection, or a message on stderr and nothing. With `early`, that request has gone out
// behind the greeting: receive its reply.
std::optional<DeviceConnection> connect_or_report(const std::filesystem::path& root,
                                                  const EarlyRequest* early = nullptr);
int report_lost();
void report(const std::string& message);

// While one lives, what report() and report_lost() say on its thread is kept in it instead of
// printed: for the live view, which passes the device's reasons on to the page.
class CollectedReports {
  public:
    CollectedReports();
    ~CollectedReports();
    CollectedReports(const CollectedReports&) = delete;
    CollectedReports& operator=(const CollectedReports&) = delete;
    // What was said, a line each.
    std::string text() const { return text_; }
    void add(const std::string& message);

  private:
    std::string text_;
    CollectedReports* outer_;
};

// The reply to a request sent on the connection, or a report on stderr and nothing when the
// connection is lost or the reply carries an error text.
template <typename Request>
std::optional<typename Request::Reply> answer_to(DeviceConnection& connection) {
    auto reply = connection.receive<Request>();
    if (!reply) {
        report_lost();
        return std::nullopt;
    }
    if constexpr (requires {
                      reply->error.empty();
                      reply->error.c_str();
                  }) {
        if (!reply->error.empty()) {
            report(reply->error);
            return std::nullopt;
        }
    }
    return reply;
}

// Sends one request and gives its reply as answer_to does.
template <typename Request>
std::optional<typename Request::Reply> ask_on(DeviceConnection& connection,
                                              const Request& request) {
    if (!connection.send(request)) {
        report_lost();
        return std::nullopt;
    }
    return answer_to<Request>(connection);
}

// The same on a new connection to the device at `root`, the request sent behind the greeting.
template <typename Request>
std::optional<typename Request::Reply> ask_device(const std::filesystem::path& root,
                                                  const Request& request) {
    auto early = EarlyRequest::of(request);
    auto connection = connect_or_report(root, &early);
    if (!connection) {
        return std::nullopt;
    }
    return answer_to<Request>(*connection);
}

// Tells the device the devsim command just given that changes it without a request of its own
// standing for it (install, uninstall, push, kill), in the words a recording gives it again: the
// server logs it as input, so that `devsim record` keeps it. False, said on stderr, when the
// device did not take it.
bool note_for_recordings(DeviceConnection& connection, const std::vector<std::string>& words);

// A number in decimal or 0x hexadecimal, the whole text of it.
std::optional<long long> parse_number(const std::string& text);
// One stylus action; 0, or the exit code of its failure.
int stylus_action(DeviceConnection& connection, device::protocol::StylusAction action, int x,
                  int y);

} // namespace devsim
