#include "client_ends.h"

#include "reboot.h"
#include "window_life.h"

#include "../../common/text.h"

#include <iostream>
#include <utility>

namespace device::server {

void disconnect(Device& device, Client& client) {
    if (client.closed) {
        return;
    }
    device.close_client(client);
    // Calls waiting for this thread, or running in it, are answered with an error so that no
    // sender hangs.
    auto queued = std::move(client.incoming_calls);
    auto active = std::move(client.active_completions);
    client.stack.clear();
    device.trace.calls_dropped(active.size());
    for (auto& call : queued) {
        call.completion(std::nullopt);
    }
    for (auto& completion : active) {
        completion(std::nullopt);
    }
    pid_t pid = client.pid;
    if (pid == 0) {
        return;
    }
    device.objects.release_process(pid);
    device.procedures.end_process(pid);
    for (WindowHandle changed : device.windows.remove_procedures_of(pid, device.procedures)) {
        if (const Window* window = device.windows.inspect(changed)) {
            log_procedure_change(device, *window, pid, "process-ended");
        }
    }
    // The process's windows go with it. A procedure another process put on one of them still
    // hears of the end.
    for (WindowHandle handle : device.windows.windows_of(pid)) {
        if (device.windows.inspect(handle) != nullptr) {
            destroy_window(device, handle, [] {});
        }
    }
    device.windows.forget_classes(pid);
    device.menus.forget_menus_of(pid);
    device.queues.forget(pid);
    device.timers.forget(pid);
    if (pid == device.shell_pid()) {
        device.set_shell_pid(0);
    }
}

void cut_off(Device& device, Client& client, std::string_view reason) {
    std::cerr << "device server: cut off " << peer_name(client) << ": " << reason << std::endl;
    disconnect(device, client);
}

void process_ended(Device& device, ProcessRecord& process) {
    if (Client* connection = device.client_of(process.pid)) {
        disconnect(device, *connection);
    }
    Json fields;
    fields["pid"] = process.pid;
    fields["path"] = to_utf8(process.path);
    if (process.exit_code) {
        fields["exit_code"] = *process.exit_code;
    } else {
        fields["exit_code"] = nullptr;
    }
    if (process.signal) {
        fields["signal"] = *process.signal;
    }
    device.log.record("process-end", std::move(fields));
    finish_reboot_when_quiet(device);
}

} // namespace device::server
