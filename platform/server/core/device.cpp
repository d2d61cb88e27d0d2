/*
 * Moves window messages, calls and replies between the connected processes without blocking on any
 * of them: work that needs another process's answer goes on in a continuation. A request leaves a
 * wait on its client's stack, and whatever may concern that client marks it for a recheck. The
 * settle step then polls the marked waits, queues their replies and hands queued procedure calls
 * to clients that are waiting; flush sends the bytes. A continuation may run much later, so it
 * holds handles and pids and looks the window or client up again. Closed clients stay allocated
 * until forget_closed_clients, which keeps references held further up the call stack valid.
 */
#include "device.h"

#include "sent_messages.h"
#include "platform_windows.h"
#include "request_trace.h"
#include "run_in_sequence.h"

#include "../../common/text.h"
#include "../../include/device_constants.h"

#include <cerrno>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device::server {

namespace {

// 64 << 20 is 67,108,864 bytes, or 64 MiB. The newest frame's size is added in flush, so a client
// whose newest frame is 80 MiB may have up to 144 MiB outstanding before it is disconnected.
constexpr std::size_t maximum_pending_output = std::size_t{64} << 20;

using ChildStep = std::function<void(WindowHandle, std::function<void()>)>;

// Runs `step` for each of the window's children as they are now, in creation order, each once
// the one before has called its continuation.
void for_each_child(const WindowTree& windows, WindowHandle parent, ChildStep step,
                    std::function<void()> done) {
    const Window* window = windows.inspect(parent);
    // The list is a copy, because a step may create or destroy children, and it is shared because
    // the sequence can outlive this call. A handle may be gone by its turn, so the steps look it
    // up again. A missing parent gives an empty list.
    auto children = std::make_shared<const std::vector<WindowHandle>>(
        window != nullptr ? window->children : std::vector<WindowHandle>{});
    run_in_sequence(
        children->size(),
        [children, step = std::move(step)](std::size_t index, std::function<void()> next) {
            step((*children)[index], std::move(next));
        },
        std::move(done));
}

} // namespace

Device::Device(DeviceSettings settings)
    : log(Clock::now(), settings.layout.event_log()), settings_(std::move(settings)),
      started_(Clock::now()) {
    // A post merely marks the receiver's connection; its wait is polled later by settle, not from
    // inside the code that posts. A pid without a connection is passed over.
    queues.on_post = [this](pid_t pid) {
        if (auto found = client_by_pid_.find(pid); found != client_by_pid_.end()) {
            recheck(found->second);
        }
    };
    // An entry recorded while settle is running lands in to_check_, which makes settle go round
    // again, so the log watchers see it in the same settle.
    log.on_record = [this] { to_check_.insert(log_watchers_.begin(), log_watchers_.end()); };
}

// ---- connections -------------------------------------------------------------------------------

Client& Device::add_client(UniqueFd socket, pid_t pid) {
    auto client = std::make_unique<Client>();
    client->id = next_client_++;
    client->socket = std::move(socket);
    client->pid = pid;
    client->role = pid != 0 ? protocol::PeerRole::Program : protocol::PeerRole::Tool;
    client->outbox = &outbox_;
    // The Client lives on the heap and does not move with its pointer, so this reference stays
    // valid until forget_closed_clients erases the client.
    Client& added = *client;
    // Connections without a process share pid 0 and are reachable by their id alone; client_of(0)
    // therefore finds nothing.
    if (pid != 0) {
        client_by_pid_[pid] = added.id;
    }
    added_clients_.push_back(added.id);
    clients_[added.id] = std::move(client);
    return added;
}

// Kept apart from disconnect because code up the call stack may still hold a reference to the
// client being closed. Entries in deadlines_ are left alone: they are recognised as stale once the
// id no longer finds a client.
void Device::forget_closed_clients() {
    for (ClientId id : std::exchange(closed_clients_, {})) {
        to_check_.erase(id);
        always_checked_.erase(id);
        log_watchers_.erase(id);
        outbox_.erase(id);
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

void Device::cut_off(Client& client, std::string_view reason) {
    std::cerr << "device server: cut off " << peer_name(client) << ": " << reason << std::endl;
    disconnect(client);
}

void Device::disconnect(Client& client) {
    if (client.closed) {
        return;
    }
    // Set before anything else: the completions below can come back here through other calls, and
    // they must find the client closed and return at once.
    client.closed = true;
    client.socket.reset();
    closed_clients_.push_back(client.id);
    // The entry goes only if it still names this connection; a newer connection with the same pid
    // keeps its own.
    if (auto found = client_by_pid_.find(client.pid);
        found != client_by_pid_.end() && found->second == client.id) {
        client_by_pid_.erase(found);
    }
    // Calls waiting for this thread, or running in it, are answered with an error so that no
    // sender hangs.
    auto queued = std::move(client.incoming_calls);
    // Both lists are moved out before a completion runs, since a completion may start further work
    // while they are being walked.
    auto active = std::move(client.active_completions);
    client.stack.clear();
    trace.calls_dropped(active.size());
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
    // The connection is already closed, so messages sent during the clean-up below cannot be
    // queued to it; deliver_call answers them with nothing and the destruction goes on.
    objects.release_process(pid);
    procedures.end_process(pid);
    for (WindowHandle changed : windows.remove_procedures_of(pid, procedures)) {
        if (const Window* window = windows.inspect(changed)) {
            log_procedure_change(*window, pid, "process-ended");
        }
    }
    // The process's windows go with it. A procedure another process put on one of them still
    // hears of the end.
    for (WindowHandle handle : windows.windows_of(pid)) {
        // Destroying one window can take others in this list with it, its children for example, so
        // the handle is looked up again.
        if (windows.inspect(handle) != nullptr) {
            // The destruction may outlast this function when another process has to answer one of
            // its messages; nothing here waits for that.
            destroy_window(handle, [] {});
        }
    }
    windows.forget_classes(pid);
    menus.forget_menus_of(pid);
    queues.forget(pid);
    if (pid == shell_pid_) {
        shell_pid_ = 0;
    }
}

void Device::process_ended(ProcessRecord& process) {
    // Disconnecting first puts whatever it logs at once ahead of the process-end entry.
    if (Client* connection = client_of(process.pid)) {
        disconnect(*connection);
    }
    Json fields;
    fields["pid"] = process.pid;
    fields["path"] = to_utf8(process.path);
    // An exit code that is not known is logged as null, while the signal field is left out when
    // there was none.
    if (process.exit_code) {
        fields["exit_code"] = *process.exit_code;
    } else {
        fields["exit_code"] = nullptr;
    }
    if (process.signal) {
        fields["signal"] = *process.signal;
    }
    log.record("process-end", std::move(fields));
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
            // If the successor has ended as well, the recursion looks for the one after it, until
            // a live procedure is found or the chain gives no more.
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
        run_control(*this, *procedure->builtin, window, message, wparam, lparam, std::move(data),
                    std::move(done));
        return std::nullopt;
    }
    // On this path `done` is dropped without being run: the caller gets the address and calls the
    // procedure itself. On the others the return value is empty and `done` carries the outcome.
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
            // The caller is looked up by pid once more, as it may have disconnected while the
            // other process was running the procedure.
            if (Client* waiting = client_of(caller);
                waiting != nullptr && !waiting->calls_into.empty()) {
                waiting->calls_into.pop_back();
            }
            done(std::move(result));
        });
    return std::nullopt;
}

// Nothing is sent here. The call stays in the receiver's queue until settle_client finds it
// waiting in a request, so a process busy with its own code is not interrupted. If the receiver
// disconnects first, `done` is run with nothing.
void Device::deliver_call(pid_t target, protocol::ProcedureCall call, CallCompletion done) {
    Client* receiver = client_of(target);
    if (receiver == nullptr) {
        done(std::nullopt);
        return;
    }
    receiver->incoming_calls.push_back(QueuedCall{next_call_++, std::move(call), std::move(done)});
    recheck(receiver->id);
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

// ---- windows -----------------------------------------------------------------------------------

void Device::create_window(Window window, std::function<void(WindowHandle, std::uint32_t)> done) {
    // The hook runs while the window is still outside the tree, so its changes are in place before
    // the first message is sent.
    if (prepare_window) {
        prepare_window(*this, window);
    }
    Window& created = windows.create(std::move(window));
    // Only the handle goes into the continuations: the window may be destroyed while it handles
    // WM_CREATE or the messages after it. Both steps look it up again and report failure if it is
    // gone.
    WindowHandle handle = created.handle;
    send_message(handle, WM_CREATE, 0, 0, {},
                 [this, handle, done](std::optional<protocol::ProcedureResult> result) {
                     const Window* window = windows.inspect(handle);
                     if (window == nullptr) {
                         done(0, ERROR_INVALID_WINDOW_HANDLE);
                         return;
                     }
                     // A result of -1 refuses the window, and `done` hears of the failure after
                     // the destruction has finished. A call that gave no result at all does not
                     // count as a refusal.
                     if (result && result->result == -1) {
                         destroy_window(handle, [done] { done(0, ERROR_INVALID_WINDOW_HANDLE); });
                         return;
                     }
                     send_in_order(*this, first_place_messages(*window), [this, handle, done] {
                         const Window* window = windows.inspect(handle);
                         if (window == nullptr) {
                             done(0, ERROR_INVALID_WINDOW_HANDLE);
                             return;
                         }
                         if (window->parent == 0 && window->visible()) {
                             log_window_shown(*this, *window);
                         }
                         done(handle, 0);
                     });
                 });
}

// WM_DESTROY goes to the window and then to its children, each parent before its children; once
// all of them have had it, WM_NCDESTROY, the last message each gets, goes the other way round:
// children before their parent.
void Device::destroy_window(WindowHandle handle, std::function<void()> done) {
    const Window* window = windows.inspect(handle);
    // A second request for the same window completes at once, even though the first destruction
    // may still be under way.
    if (window == nullptr || window->destroying) {
        done();
        return;
    }
    // The active window is deactivated before it hears of its end, as when it is hidden.
    auto announce = [this, handle, done] {
        // Checked again because window_leaving can send messages, and their handling may have
        // destroyed this window or begun to.
        const Window* window = windows.inspect(handle);
        if (window == nullptr || window->destroying) {
            done();
            return;
        }
        // For a parent P with children A and B, where A has a child A1, WM_DESTROY goes to P, A,
        // A1, B; WM_NCDESTROY then goes to A1, A, B, P.
        announce_destruction(handle,
                             [this, handle, done] { finish_destruction(handle, std::move(done)); });
    };
    if (window_leaving) {
        window_leaving(*this, handle, std::move(announce));
    } else {
        announce();
    }
}

void Device::announce_destruction(WindowHandle handle, std::function<void()> done) {
    // The window must exist, which both callers check just before. The flag is set ahead of the
    // message so that a destroy request made while WM_DESTROY is handled returns at once instead
    // of starting over.
    windows.find(handle)->destroying = true;
    send_message(handle, WM_DESTROY, 0, 0, {},
                 [this, handle, done](std::optional<protocol::ProcedureResult>) {
                     // The children are listed after the window has answered WM_DESTROY, so those
                     // it made or removed while handling it are taken into account.
                     for_each_child(
                         windows, handle,
                         [this](WindowHandle child, std::function<void()> next) {
                             const Window* window = windows.inspect(child);
                             if (window == nullptr || window->destroying) {
                                 next(); // gone already, or being destroyed on its own
                                 return;
                             }
                             announce_destruction(child, std::move(next));
                         },
                         done);
                 });
}

void Device::finish_destruction(WindowHandle handle, std::function<void()> done) {
    Window* window = windows.find(handle);
    // A child being destroyed on its own can also be reached through its parent's destruction;
    // whichever comes second stops here, so WM_NCDESTROY is sent once.
    if (window == nullptr || window->finishing) {
        done();
        return;
    }
    window->finishing = true;
    auto last_message = [this, handle, done] {
        send_message(handle, WM_NCDESTROY, 0, 0, {},
                     [this, handle, done](std::optional<protocol::ProcedureResult>) {
                         // The window stays in the tree while it handles its last message, and is
                         // taken out once that has been answered or has failed.
                         forget_window(handle);
                         done();
                     });
    };
    for_each_child(
        windows, handle,
        [this](WindowHandle child, std::function<void()> next) {
            const Window* window = windows.inspect(child);
            if (window == nullptr || !window->destroying) {
                next(); // a child made during WM_DESTROY goes with its parent, unannounced
                return;
            }
            finish_destruction(child, std::move(next));
        },
        std::move(last_message));
}

void Device::forget_window(WindowHandle handle) {
    const Window* window = windows.inspect(handle);
    if (window == nullptr) {
        return;
    }
    // Logged before the removal, because the entry takes its class and text from the window.
    if (window->parent == 0 && window->visible()) {
        Json fields;
        fields["hwnd"] = handle;
        fields["class"] = to_utf8(window->class_name);
        fields["text"] = to_utf8(window->text);
        log.record("window-closed", std::move(fields));
    }
    std::vector<WindowHandle> subtree = {handle};
    // The list grows while it is walked, so the loop goes by index: an insert may reallocate the
    // vector and would invalidate iterators. With P, A, B and A1 as above it grows from {P} to {P,
    // A, B} to {P, A, B, A1}. It has to be complete before the removal, which takes away the links
    // it follows.
    for (std::size_t index = 0; index < subtree.size(); ++index) {
        if (const Window* member = windows.inspect(subtree[index])) {
            subtree.insert(subtree.end(), member->children.begin(), member->children.end());
        }
    }
    windows.remove(handle);
    for (WindowHandle member : subtree) {
        queues.drop_window(member);
    }
}

void Device::log_procedure_change(const Window& window, pid_t by, const char* reason) {
    const Procedure* procedure = procedures.find(window.procedure());
    Json fields;
    fields["hwnd"] = window.handle;
    fields["class"] = to_utf8(window.class_name);
    fields["by_pid"] = by;
    // A procedure that is unknown or belongs to no process is logged with a null proc_pid.
    if (procedure != nullptr && procedure->pid != 0) {
        fields["proc_pid"] = procedure->pid;
    } else {
        fields["proc_pid"] = nullptr;
    }
    if (reason != nullptr) {
        fields["reason"] = reason;
    }
    log.record("wndproc-set", std::move(fields));
}

WindowHandle Device::taskbar_window() const {
    for (WindowHandle handle : windows.top_level()) {
        const Window* window = windows.inspect(handle);
        // The class name is not enough, since another program may use the same one; the shell must
        // own the window. The test for 0 keeps windows without an owning process from matching
        // while no shell runs.
        if (shell_pid_ != 0 && window->owner_pid == shell_pid_ &&
            window->class_name == taskbar_class_name) {
            return handle;
        }
    }
    return 0;
}

// ---- waits -------------------------------------------------------------------------------------

void Device::wait_started(Client& client) {
    // The wait must already be on top of the stack; std::get throws otherwise.
    const auto& wait = std::get<PendingWait>(client.stack.back());
    if (wait.deadline) {
        deadlines_.emplace(*wait.deadline, client.id);
    }
    // Marking the client at once lets the next settle answer a wait whose condition already holds.
    recheck(client.id);
}

void Device::settle() {
    for (;;) {
        auto now = Clock::now();
        while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
            // An entry is used up here even if its wait lies under a running call. The deadline is
            // not lost, because settle_client compares it with the clock itself when that wait is
            // on top again.
            recheck(deadlines_.begin()->second);
            deadlines_.erase(deadlines_.begin());
        }
        if (to_check_.empty() && always_checked_.empty()) {
            return;
        }
        // Taking the set leaves an empty one for marks made during this round, which bring about
        // another. The ids are a separate copy because the loop changes always_checked_.
        std::set<ClientId> ids = std::exchange(to_check_, {});
        ids.insert(always_checked_.begin(), always_checked_.end());
        bool progress = false;
        for (ClientId id : ids) {
            Client* waiting = client(id);
            if (waiting == nullptr) {
                always_checked_.erase(id);
                log_watchers_.erase(id);
                continue;
            }
            // settle_client stands on the left so that it runs even when an earlier client has
            // already made progress.
            progress = settle_client(*waiting) || progress;
            // Read after the client was settled, since its stack may have changed. A client that
            // is not waiting, or waits with OwnProcess, ends up in neither set and is looked at
            // again when something marks it.
            std::optional<WaitScope> scope;
            if (waiting->is_waiting()) {
                scope = std::get<PendingWait>(waiting->stack.back()).scope;
            }
            if (scope == WaitScope::AnyChange) {
                always_checked_.insert(id);
            } else {
                always_checked_.erase(id);
            }
            if (scope == WaitScope::LogEntries) {
                log_watchers_.insert(id);
            } else {
                log_watchers_.erase(id);
            }
        }
        // Progress by one client may fulfil another's AnyChange wait, so a round that changed
        // something is followed by another.
        if (!progress && to_check_.empty()) {
            return;
        }
    }
}

bool Device::settle_client(Client& waiting) {
    bool progress = false;
    // With a stack of wait 1, a call and wait 2, answering wait 2 leaves the call on top and the
    // loop ends: the client is running again, and wait 1 is not polled before the call has
    // returned.
    while (waiting.is_waiting()) {
        auto& wait = std::get<PendingWait>(waiting.stack.back());
        std::optional<wire::Bytes> reply;
        try {
            // Polled before the deadline is looked at, so a condition that holds by then wins over
            // the timeout. An exception cuts off this client and counts as progress, because the
            // disconnect may have changed what others wait for.
            reply = wait.poll();
        } catch (const std::exception& error) {
            cut_off(waiting, error.what());
            return true;
        }
        if (reply) {
            // Copied out first, because `wait` refers to the stack entry that the next line
            // destroys.
            auto request = wait.request;
            waiting.stack.pop_back();
            waiting.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(request),
                                *reply);
            progress = true;
            continue;
        }
        if (wait.deadline && *wait.deadline <= Clock::now()) {
            auto request = wait.request;
            // Called before the pop, since the function itself is stored in the entry.
            auto reply = wait.on_timeout();
            waiting.stack.pop_back();
            waiting.queue_frame(wire::FrameKind::Reply, static_cast<std::uint16_t>(request), reply);
            progress = true;
            continue;
        }
        if (!waiting.incoming_calls.empty()) {
            QueuedCall call = std::move(waiting.incoming_calls.front());
            waiting.incoming_calls.pop_front();
            trace.call(waiting, call.call);
            waiting.queue_frame(wire::FrameKind::Call, 0, wire::encode(call.call));
            // The call and its completion are pushed together to keep active_completions parallel
            // to the stack. One call is handed over at a time, oldest first; the next one waits
            // until the client is waiting again.
            waiting.stack.emplace_back(ActiveCall{call.call_id});
            waiting.active_completions.push_back(std::move(call.completion));
            progress = true;
        }
        break;
    }
    return progress;
}

std::optional<TimePoint> Device::next_deadline() {
    while (!deadlines_.empty()) {
        auto [deadline, id] = *deadlines_.begin();
        const Client* waiting = client(id);
        bool current = false;
        if (waiting != nullptr) {
            // The whole stack is searched, as a timed wait may lie under a running call. An entry
            // that matches no wait of its client is stale and is dropped, so the server does not
            // wake for it.
            for (const auto& frame : waiting->stack) {
                const auto* wait = std::get_if<PendingWait>(&frame);
                current = current || (wait != nullptr && wait->deadline == deadline);
            }
        }
        if (current) {
            return deadline;
        }
        deadlines_.erase(deadlines_.begin());
    }
    return std::nullopt;
}

void Device::flush() {
    // A connection that goes while output is sent answers its callers, which may queue more.
    std::set<ClientId> blocked;
    while (!outbox_.empty()) {
        ClientId id = *outbox_.begin();
        // Taken out before sending, so that output queued for this client by a later disconnect
        // puts it back and the loop comes round to it.
        outbox_.erase(outbox_.begin());
        Client* client = this->client(id);
        if (client == nullptr) {
            continue;
        }
        while (!client->closed && !client->output.empty()) {
            // MSG_DONTWAIT keeps a full socket from stalling the server, and MSG_NOSIGNAL turns a
            // vanished peer into an error instead of a SIGPIPE. A send may take part of the
            // buffer: if 60 of 100 bytes go, the other 40 move to the front for the next try.
            ssize_t sent = ::send(client->socket.get(), client->output.data(),
                                  client->output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                client->output.erase(client->output.begin(), client->output.begin() + sent);
                last_sent_to_ = id;
                continue;
            }
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                blocked.insert(id); // the loop waits for the socket to take more
                break;
            }
            // Any other outcome closes the connection, which also ends the inner loop through
            // `closed`.
            disconnect(*client);
        }
        // A peer that stops reading does not make the server hold its output without end: past
        // the newest reply, however large that is, the output it has not taken is bounded.
        if (!client->closed &&
            client->output.size() > maximum_pending_output + client->newest_output) {
            disconnect(*client);
        }
    }
    // outbox_ is empty at this point, so nothing is overwritten. The blocked ids were held apart
    // because putting them back earlier would have kept the loop running.
    outbox_ = std::move(blocked);
}

} // namespace device::server
