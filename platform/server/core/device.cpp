#include "device.h"

#include "control_descriptor.h"

#include "../../common/text.h"
#include "../../include/device_constants.h"

#include <sys/stat.h>
#include <unistd.h>

namespace device::server {

Device::Device(DeviceSettings settings)
    : log(Clock::now(), settings.layout.event_log()), settings_(std::move(settings)),
      started_(Clock::now()) {
    queues.on_post = [this](pid_t pid) {
        if (auto found = client_by_pid_.find(pid); found != client_by_pid_.end()) {
            waits.recheck(found->second);
        }
    };
    log.on_record = [this] { waits.log_recorded(); };
}

// ---- connections -------------------------------------------------------------------------------

Client& Device::add_client(UniqueFd socket, pid_t pid) {
    auto client = std::make_unique<Client>();
    client->id = next_client_++;
    client->socket = std::move(socket);
    client->pid = pid;
    client->role = pid != 0 ? protocol::PeerRole::Program : protocol::PeerRole::Tool;
    client->outbox = outbox.notes();
    Client& added = *client;
    if (pid != 0) {
        client_by_pid_[pid] = added.id;
    }
    added_clients_.push_back(added.id);
    clients_[added.id] = std::move(client);
    return added;
}

void Device::forget_closed_clients() {
    for (ClientId id : std::exchange(closed_clients_, {})) {
        waits.forget(id);
        outbox.forget(id);
        clients_.erase(id);
    }
}

Client* Device::client(ClientId id) {
    auto found = clients_.find(id);
    // A closed client still in the map counts as absent, so no new work reaches it before it is
    // forgotten.
    return found == clients_.end() || found->second->closed ? nullptr : found->second.get();
}

Client* Device::client_of(pid_t pid) {
    // The object is not const here, so casting away the const that the other overload adds is
    // allowed.
    return const_cast<Client*>(std::as_const(*this).client_of(pid));
}

const Client* Device::client_of(pid_t pid) const {
    auto found = client_by_pid_.find(pid);
    if (found == client_by_pid_.end()) {
        return nullptr;
    }
    auto connection = clients_.find(found->second);
    return connection == clients_.end() || connection->second->closed ? nullptr
                                                                      : connection->second.get();
}

void Device::close_client(Client& client) {
    client.closed = true;
    client.socket.reset();
    closed_clients_.push_back(client.id);
    if (auto found = client_by_pid_.find(client.pid);
        found != client_by_pid_.end() && found->second == client.id) {
        client_by_pid_.erase(found);
    }
}

// ---- programs ----------------------------------------------------------------------------------

Result<pid_t> Device::start_program(const std::u16string& device_path,
                                    const std::optional<std::u16string>& parameters,
                                    std::optional<pid_t> parent) {
    std::u16string command_line = parameters.value_or(u"");
    auto host = host_path_of(settings_.layout.file_system(), device_path);
    if (!host) {
        return Failure{ERROR_FILE_NOT_FOUND,
                       "no program " + to_utf8(device_path) + " on the device"};
    }
    struct stat info {};
    // The regular-file test is needed beside access, because a directory usually has its execute
    // bit set too. A path that maps to no host path is reported as not found; one that maps to
    // something that cannot be run gets ERROR_NO_ASSOCIATION.
    if (stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(host->c_str(), X_OK) != 0) {
        return Failure{ERROR_NO_ASSOCIATION, to_utf8(device_path) + " is not a program"};
    }
    // The device path is worked out again from the host path, so the process table and the log get
    // that spelling rather than the caller's.
    std::u16string canonical = device_path_of(settings_.layout.file_system(), *host);
    auto started = processes.spawn(*host, canonical, command_line, parent);
    if (!started) {
        return started.failure();
    }
    // From here on calls can be queued for the program, though it has not yet sent anything; they
    // are handed over when it first waits in a request.
    add_client(std::move(started->server_end), started->pid);
    Json fields;
    fields["pid"] = started->pid;
    fields["path"] = to_utf8(canonical);
    // Missing parameters are logged as null and empty ones as an empty string; spawn gets an empty
    // command line in both cases.
    fields["cmdline"] = parameters ? Json(to_utf8(*parameters)) : Json(nullptr);
    if (parent) {
        fields["parent"] = *parent;
    } else {
        fields["parent"] = nullptr;
    }
    log.record("process-start", std::move(fields));
    return started->pid;
}

WindowHandle Device::taskbar_window() const {
    for (WindowHandle handle : windows.top_level_of_class(taskbar_class_name)) {
        const Window* window = windows.inspect(handle);
        if (shell_pid_ != 0 && window->owner_pid == shell_pid_ &&
            window->class_name == taskbar_class_name) {
            return handle;
        }
    }
    return 0;
}

// ---- window procedures -------------------------------------------------------------------------

std::optional<std::uint64_t> Device::run_procedure(pid_t caller, ProcedureId procedure_id,
                                                   WindowHandle window, std::uint32_t message,
                                                   std::uint64_t wparam, std::int64_t lparam,
                                                   protocol::MessageData data,
                                                   CallCompletion done) {
    const Procedure* procedure = procedures.find(procedure_id);
    if (procedure != nullptr && !procedure->alive) {
        // The procedure's process has ended: the message goes on to where that procedure
        // would have passed it, if it was in this window's chain.
        if (auto successor = windows.successor_of_ended(window, procedure_id)) {
            return run_procedure(caller, *successor, window, message, wparam, lparam,
                                 std::move(data), std::move(done));
        }
        procedure = nullptr;
    }
    if (procedure == nullptr) {
        done(std::nullopt);
        return std::nullopt;
    }
    if (procedure->builtin != nullptr) {
        procedure->builtin->procedure(*this, window, message, wparam, lparam, std::move(data),
                                      std::move(done));
        return std::nullopt;
    }
    if (procedure->pid == caller) {
        return procedure->address;
    }
    protocol::ProcedureCall call{procedure->address, window, message, wparam, lparam,
                                 std::move(data)};
    Client* calling = caller != 0 ? client_of(caller) : nullptr;
    if (calling == nullptr) {
        deliver_call(procedure->pid, std::move(call), std::move(done));
        return std::nullopt;
    }
    // The caller waits on the other process until the procedure has run there: input the caller
    // took is not dealt with before then.
    calling->calls_into.push_back(procedure->pid);
    deliver_call(
        procedure->pid, std::move(call),
        [this, caller, done = std::move(done)](std::optional<protocol::ProcedureResult> result) {
            if (Client* waiting = client_of(caller);
                waiting != nullptr && !waiting->calls_into.empty()) {
                waiting->calls_into.pop_back();
            }
            done(std::move(result));
        });
    return std::nullopt;
}

void Device::deliver_call(pid_t target, protocol::ProcedureCall call, CallCompletion done) {
    Client* receiver = client_of(target);
    if (receiver == nullptr) {
        done(std::nullopt);
        return;
    }
    receiver->incoming_calls.push_back(QueuedCall{next_call_++, std::move(call), std::move(done)});
    waits.recheck(receiver->id);
}

void Device::send_message(WindowHandle handle, std::uint32_t message, std::uint64_t wparam,
                          std::int64_t lparam, protocol::MessageData data, CallCompletion done) {
    const Window* window = windows.inspect(handle);
    if (window == nullptr) {
        done(std::nullopt);
        return;
    }
    // Caller 0 stands for no process, so the result comes through `done` and the return value can
    // be ignored.
    run_procedure(0, window->procedure(), handle, message, wparam, lparam, std::move(data),
                  std::move(done));
}

std::int64_t Device::procedure_value_for(pid_t viewer, ProcedureId procedure_id) const {
    const Procedure* procedure = procedures.find(procedure_id);
    if (procedure == nullptr) {
        return 0;
    }
    // An address means something only inside the process that owns it. Other viewers get the tag
    // combined with the id, which procedure_from_value turns back into the id by clearing the mask
    // bits.
    if (procedure->pid == viewer && procedure->builtin == nullptr) {
        return static_cast<std::int64_t>(procedure->address);
    }
    return static_cast<std::int64_t>(protocol::procedure_token_tag | procedure_id);
}

std::optional<ProcedureId> Device::procedure_from_value(pid_t caller, std::int64_t value) {
    auto raw = static_cast<std::uint64_t>(value);
    // Tokens are tested first and accepted whoever the caller is, since the id is the same for
    // everyone. A plain address needs a process to belong to, so it is refused for caller 0.
    if (protocol::is_procedure_token(raw)) {
        ProcedureId id = raw & ~protocol::procedure_token_mask;
        if (procedures.find(id) == nullptr) {
            return std::nullopt;
        }
        return id;
    }
    if (raw == 0 || caller == 0) {
        return std::nullopt;
    }
    return procedures.of_process(caller, raw);
}

// ---- waits -------------------------------------------------------------------------------------

std::optional<TimePoint> Device::next_deadline() {
    return waits.next_deadline([this](ClientId id) { return client(id); });
}

} // namespace device::server
