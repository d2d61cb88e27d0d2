// The device tool's requests on the device itself: the shell, start-up, faults and shutdown.
#include "handlers.h"

#include "../core/reboot.h"

#include <csignal>
#include <unistd.h>

namespace device::server {

// Acts on the shared Device and, where a reply carries text, leaves it empty for success and puts
// the reason for refusal there otherwise. Programs begin through start_program and end by SIGKILL,
// while a running shell is steered by messages posted to its queue. Faults are merely armed, as
// counts in device.faults, and a later open for writing uses up the file ones. Replies do not wait
// for a killed process to end or a posted message to be handled; the reboot alone hands back a
// wait.
Outcome<protocol::ShellCommandRequest> handle(Device& device, Client&,
                                              const protocol::ShellCommandRequest& request) {
    using Reply = protocol::ShellCommandRequest::Reply;
    pid_t shell = device.shell_pid();
    if (request.command == protocol::ShellCommand::Start) {
        if (shell != 0) {
            return Reply{"the shell is already running"};
        }
        auto started = device.start_program(shell_program_path, std::nullopt, std::nullopt);
        if (!started) {
            return Reply{started.failure().message};
        }
        // Recorded so that a second Start is refused and Stop finds the process to post to.
        device.set_shell_pid(*started);
        return Reply{""};
    }
    if (shell == 0) {
        return Reply{"the shell is not running"};
    }
    protocol::MessageRecord message;
    // Any command other than Start and Stop ends up as the taskbar restart.
    message.message = request.command == protocol::ShellCommand::Stop
                          ? protocol::shell_message_stop
                          : protocol::shell_message_restart_taskbar;
    device.queues.post(shell, message);
    return Reply{""};
}

Outcome<protocol::ToolStartRequest> handle(Device& device, Client&,
                                           const protocol::ToolStartRequest& request) {
    auto started = device.start_program(request.path, request.parameters, std::nullopt);
    if (!started) {
        return protocol::ToolStartRequest::Reply{0, started.failure().message};
    }
    return protocol::ToolStartRequest::Reply{*started, ""};
}

Outcome<protocol::ToolTerminateRequest> handle(Device& device, Client&,
                                               const protocol::ToolTerminateRequest& request) {
    ProcessRecord* process = device.processes.find(request.pid);
    // A record can outlast its process, and the host may have given the pid to another one, so an
    // ended record must not reach kill.
    if (process == nullptr || process->ended) {
        return protocol::ToolTerminateRequest::Reply{"no running process " +
                                                     std::to_string(request.pid)};
    }
    // The host process dies at once; its end is taken as any other's, with this exit code.
    process->reported_exit_code = request.exit_code;
    kill(request.pid, SIGKILL);
    return protocol::ToolTerminateRequest::Reply{""};
}

// The command is the tool's to word and the recorder's to read; the server only logs it, as
// input (request_dispatch.cpp).
Outcome<protocol::ToolRecordRequest> handle(Device&, Client&,
                                            const protocol::ToolRecordRequest& request) {
    if (request.command.empty()) {
        return protocol::ToolRecordRequest::Reply{"no command to record"};
    }
    return protocol::ToolRecordRequest::Reply{""};
}

namespace {

// The default stands for StallWrite, the one other fault the caller below passes in.
protocol::FileWriteState file_write_failure_of(protocol::Fault fault) {
    switch (fault) {
        case protocol::Fault::ReadOnly:
            return protocol::FileWriteState::ReadOnly;
        case protocol::Fault::DiskFull:
            return protocol::FileWriteState::Full;
        default:
            return protocol::FileWriteState::Stalls;
    }
}

} // namespace

Outcome<protocol::ToolFaultRequest> handle(Device& device, Client&,
                                           const protocol::ToolFaultRequest& request) {
    switch (request.what) {
        case protocol::Fault::MenuBar:
            device.faults.failing_menu_bars = request.count;
            break;
        case protocol::Fault::ReadOnly:
        case protocol::Fault::DiskFull:
        case protocol::Fault::StallWrite:
            // The three write faults share one count and one kind, and a new request replaces
            // both. After ReadOnly with 3 and one failed open, DiskFull with 2 makes the next two
            // opens fail as full and none as read-only. A count of 0 ends the fault.
            device.faults.failing_file_writes = request.count;
            device.faults.file_write_failure = file_write_failure_of(request.what);
            break;
    }
    return protocol::ToolFaultRequest::Reply{""};
}

Outcome<protocol::ShutdownRequest> handle(Device& device, Client&,
                                          const protocol::ShutdownRequest&) {
    // Set before the kills, so that whatever handles the processes' ends already finds it true.
    device.shutting_down = true;
    for (pid_t pid : device.processes.running()) {
        kill(pid, SIGKILL);
    }
    return protocol::ShutdownRequest::Reply{};
}

// The device carries the reset out whatever the requester does meanwhile (reboot.h); the reply
// waits for its end.
Outcome<protocol::RebootRequest> handle(Device& device, Client&, const protocol::RebootRequest&) {
    using Reply = protocol::RebootRequest::Reply;
    std::uint64_t reboot = begin_reboot(device);
    return answer_when<Reply>([&device, reboot]() -> std::optional<Reply> {
        // Reboots are compared by number: number 3 waits while finished is 2 and is answered at 3
        // or later, so a wait polled late still ends.
        if (device.reboots.finished < reboot) {
            return std::nullopt;
        }
        return Reply{device.reboots.failure};
    });
}

} // namespace device::server
