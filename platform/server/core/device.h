// The device: the one object that holds all of the server's state (clients, processes, kernel
// objects, windows, queues, input, the screen and the event log) and the operations that cross
// those concerns: starting programs, running window procedures wherever they live, and
// answering waits whose condition has come true.
#pragma once

#include "client.h"
#include "display.h"
#include "event_log.h"
#include "fonts.h"
#include "input.h"
#include "menus.h"
#include "message_queues.h"
#include "objects.h"
#include "processes.h"
#include "request_trace.h"
#include "windows.h"

#include "../../common/device_files.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
    // Lets go of the connections that have closed.
    void forget_closed_clients();
    // A connection has closed or misbehaved: everything its process held is let go.
    void disconnect(Client& client);
    // Ends the connection of a peer whose request the server could not carry out, and says why
    // in the server's log: whatever one client makes go wrong stays with that client.
    void cut_off(Client& client, std::string_view reason);
    // The host process has ended.
    void process_ended(ProcessRecord& process);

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

    // ---- windows
    void create_window(Window window, std::function<void(WindowHandle, std::uint32_t)> done);
    void destroy_window(WindowHandle handle, std::function<void()> done);
    void log_procedure_change(const Window& window, pid_t by, const char* reason = nullptr);
    // What the window manager does to every window about to be made (gives it its scroll bar);
    // the window manager sets it when the server starts (window_manager/window_manager.h).
    std::function<void(const Device&, Window&)> prepare_window;
    // Runs a built-in control's procedure: the window manager's controls (its controls/), which
    // it sets with prepare_window.
    std::function<void(Device&, const ControlDescriptor&, WindowHandle, std::uint32_t,
                       std::uint64_t, std::int64_t, protocol::MessageData, CallCompletion)>
        run_control;
    // What the window manager does before a window ends: gives activation on when it was the
    // active window (window_manager/activation.h); `done` goes on with the window's end.
    std::function<void(Device&, WindowHandle, std::function<void()> done)> window_leaving;

    // ---- waits
    // A client has begun to wait in a request.
    void wait_started(Client& client);
    // The client's wait, or its stack, may have changed: it is looked at in the next settle.
    void recheck(ClientId id) { to_check_.insert(id); }
    // Answers every wait whose condition holds and hands queued calls to waiting clients, until
    // nothing more changes. Looks at the waits that may care about any change, at the waits for
    // a log entry when one has been recorded, and at the clients something has reached since the
    // last settle; not at every client.
    void settle();
    std::optional<TimePoint> next_deadline();
    // Sends queued output; closes connections whose peer has gone. Only connections with output
    // are looked at.
    void flush();
    // Connections whose output the socket has not taken yet.
    const std::set<ClientId>& unsent_output() const { return outbox_; }
    // The connection the last flush sent to: the one whose frame most likely comes next, since a
    // program handed a call or given its reply answers or asks again within microseconds.
    ClientId last_sent_to() const { return last_sent_to_; }

    ProcedureRegistry procedures;
    WindowTree windows;
    ObjectTable objects;
    ProcessTable processes;
    MessageQueues queues;
    Input input;
    EventLog log;
    RequestTrace trace;
    MenuTable menus;
    FontTable fonts;
    bool shutting_down = false;
    // Failures the device tool asked for: how many more menu bars fail to be made.
    std::uint32_t failing_menu_bars = 0;
    // How many more files opened for writing fail, and how.
    std::uint32_t failing_file_writes = 0;
    protocol::FileWriteState file_write_failure = protocol::FileWriteState::Writable;

  private:
    void deliver_call(pid_t target, protocol::ProcedureCall call, CallCompletion done);
    void announce_destruction(WindowHandle handle, std::function<void()> done);
    void finish_destruction(WindowHandle handle, std::function<void()> done);
    // Takes a window and its children out of the tree with everything kept for them.
    void forget_window(WindowHandle handle);
    // Looks at one client's wait; true when it was answered or handed a call.
    bool settle_client(Client& client);

    DeviceSettings settings_;
    TimePoint started_;
    ClientId next_client_ = 1;
    std::uint64_t next_call_ = 1;
    pid_t shell_pid_ = 0;
    std::map<ClientId, std::unique_ptr<Client>> clients_;
    std::unordered_map<pid_t, ClientId> client_by_pid_;
    std::vector<ClientId> added_clients_;
    std::vector<ClientId> closed_clients_;
    std::set<ClientId> to_check_;       // clients something has reached since the last settle
    std::set<ClientId> always_checked_; // clients whose wait may care about any change
    std::set<ClientId> log_watchers_;   // clients whose wait looks for a new log entry
    std::multimap<TimePoint, ClientId> deadlines_; // of timed waits; stale entries are skipped
    std::set<ClientId> outbox_;                    // clients with output to send
    ClientId last_sent_to_ = 0;
};

} // namespace device::server
