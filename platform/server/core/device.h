// The device: the one object that holds all of the server's state (clients, processes, kernel
// objects, windows, queues, input, the screen, the event log, the waits, the outbox and the
// faults asked for), composed of its parts, with the operations that only it can do: keeping
// the connections, starting programs and running window procedures wherever they live. What
// crosses its parts is done above it, each job in its own file: a window's life
// (window_life.h), a connection's end (client_ends.h) and answering waits (settle.h).
#pragma once

#include "client.h"
#include "device_faults.h"
#include "display.h"
#include "event_log.h"
#include "fonts.h"
#include "input.h"
#include "menus.h"
#include "message_queues.h"
#include "timers.h"
#include "objects.h"
#include "outbox.h"
#include "processes.h"
#include "request_trace.h"
#include "waits.h"
#include "window_manager_hooks.h"
#include "windows.h"

#include "../../common/device_files.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace device::server {

struct DeviceSettings {
    DeviceLayout layout;
    Display display;
    std::filesystem::path
        platform_programs; // the host folder with the shell and the messaging program
    bool long_hold_delay = false;
    bool start_shell = true;
    bool trace = false; // write the request trace, run/trace.log
};

// The device's own programs, at these device paths.
inline constexpr const char16_t* shell_program_path = u"\\Windows\\shell32.exe";
inline constexpr const char16_t* messaging_program_path = u"\\Windows\\tmail.exe";
// The class of the shell's taskbar window, which programs look for by name.
inline constexpr const char16_t* taskbar_class_name = u"HHTaskBar";

// The soft resets asked for and those carried out (reboot.h), by number, and why the last one
// carried out started no shell (empty when it did, or was not to).
struct RebootState {
    std::uint64_t asked = 0;
    std::uint64_t finished = 0;
    std::string failure;
};

class Device {
  public:
    explicit Device(DeviceSettings settings);

    const DeviceSettings& settings() const { return settings_; }
    // The screen turned: everything that reads the display from now on sees the new one.
    void set_display(Display display) { settings_.display = std::move(display); }
    TimePoint started() const { return started_; }

    // ---- connections
    Client& add_client(UniqueFd socket, pid_t pid);
    Client* client(ClientId id);
    Client* client_of(pid_t pid);
    const Client* client_of(pid_t pid) const;
    // Connections made since the last call, for the server's loop to watch.
    std::vector<ClientId> take_added_clients() { return std::exchange(added_clients_, {}); }
    // Marks the connection closed and no longer the process's; disconnect (client_ends.h) lets
    // go of the rest.
    void close_client(Client& client);
    // Lets go of the connections that have closed.
    void forget_closed_clients();

    // ---- programs
    // The command line is the caller's parameters as given: nothing when it passed none.
    Result<pid_t> start_program(const std::u16string& device_path,
                                const std::optional<std::u16string>& parameters,
                                std::optional<pid_t> parent);
    pid_t shell_pid() const { return shell_pid_; }
    void set_shell_pid(pid_t pid) { shell_pid_ = pid; }
    // The shell's taskbar window, or 0 while there is none.
    WindowHandle taskbar_window() const;

    // ---- window procedures
    // Runs `procedure` for a message on behalf of `caller` (0: the server itself). A procedure
    // of the caller's own is not run: its address is returned for the caller to call. Otherwise
    // `done` receives the result, at once or when the owning process answers; nothing when the
    // procedure cannot run.
    std::optional<std::uint64_t> run_procedure(pid_t caller, ProcedureId procedure,
                                               WindowHandle window, std::uint32_t message,
                                               std::uint64_t wparam, std::int64_t lparam,
                                               protocol::MessageData data, CallCompletion done);
    // Sends a message to a window's current procedure from the server itself.
    void send_message(WindowHandle window, std::uint32_t message, std::uint64_t wparam,
                      std::int64_t lparam, protocol::MessageData data, CallCompletion done);
    // The procedure value a process sees for `procedure`: its own address, or a token.
    std::int64_t procedure_value_for(pid_t viewer, ProcedureId procedure) const;
    // The procedure a value from `caller` stands for; nothing for a token that is unknown.
    std::optional<ProcedureId> procedure_from_value(pid_t caller, std::int64_t value);

    // ---- waits
    // The earliest deadline of a timed wait still pending (Waits::next_deadline over the
    // connections).
    std::optional<TimePoint> next_deadline();

    ProcedureRegistry procedures;
    WindowTree windows;
    ObjectTable objects;
    ProcessTable processes;
    MessageQueues queues;
    Timers timers;
    Input input;
    EventLog log;
    RequestTrace trace;
    MenuTable menus;
    FontTable fonts;
    Waits waits;
    Outbox outbox;
    DeviceFaults faults;
    WindowManagerHooks window_manager;
    RebootState reboots;
    bool shutting_down = false;

  private:
    void deliver_call(pid_t target, protocol::ProcedureCall call, CallCompletion done);

    DeviceSettings settings_;
    TimePoint started_;
    ClientId next_client_ = 1;
    std::uint64_t next_call_ = 1;
    pid_t shell_pid_ = 0;
    std::map<ClientId, std::unique_ptr<Client>> clients_;
    std::unordered_map<pid_t, ClientId> client_by_pid_;
    std::vector<ClientId> added_clients_;
    std::vector<ClientId> closed_clients_;
};

} // namespace device::server
