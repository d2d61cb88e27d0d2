/*
 * Makes and ends windows as chains of callbacks, each step going on once the message before it has
 * been dealt with. Because a window can vanish between two steps, the callbacks keep its handle
 * and look it up anew rather than hold a pointer. An end runs as two passes over the children,
 * announce_destruction going down and finish_destruction coming up, and forget_window then clears
 * the tree, the queues and the timers. The flags destroying and finishing keep either pass from
 * running twice for a window.
 */
#include "window_life.h"

#include "platform_windows.h"
#include "run_in_sequence.h"
#include "sent_messages.h"

#include "../../common/text.h"
#include "../../include/device_constants.h"

#include <memory>
#include <vector>

namespace device::server {

namespace {

using ChildStep = std::function<void(WindowHandle, std::function<void()>)>;

// Runs `step` for each of the window's children as they are now, in creation order, each once
// the one before has called its continuation.
void for_each_child(const WindowTree& windows, WindowHandle parent, ChildStep step,
                    std::function<void()> done) {
    const Window* window = windows.inspect(parent);
    // The list is a copy shared with the callbacks, so children made or removed meanwhile do not
    // shift the index. A handle in it may be gone by its turn, which the step has to check.
    auto children = std::make_shared<const std::vector<WindowHandle>>(
        window != nullptr ? window->children : std::vector<WindowHandle>{});
    run_in_sequence(
        children->size(),
        [children, step = std::move(step)](std::size_t index, std::function<void()> next) {
            step((*children)[index], std::move(next));
        },
        std::move(done));
}

// Takes a window and its children out of the tree with everything kept for them.
void forget_window(Device& device, WindowHandle handle) {
    const Window* window = device.windows.inspect(handle);
    if (window == nullptr) {
        return;
    }
    // Logged before the removal, while the class and text can still be read; child windows and
    // hidden ones leave no entry.
    if (window->parent == 0 && window->visible()) {
        Json fields;
        fields["hwnd"] = handle;
        fields["class"] = to_utf8(window->class_name);
        fields["text"] = to_utf8(window->text);
        device.log.record("window-closed", std::move(fields));
    }
    std::vector<WindowHandle> subtree = {handle};
    // The list grows while it is walked: 2 with children 4 and 6, where 4 has child 8, gives 2, 4,
    // 6, 8. It is gathered before remove, which takes the descendants out too and would leave
    // nothing to walk.
    for (std::size_t index = 0; index < subtree.size(); ++index) {
        if (const Window* member = device.windows.inspect(subtree[index])) {
            subtree.insert(subtree.end(), member->children.begin(), member->children.end());
        }
    }
    device.windows.remove(handle);
    for (WindowHandle member : subtree) {
        device.queues.drop_window(member);
        device.timers.drop_window(member);
    }
}

void announce_destruction(Device& device, WindowHandle handle, std::function<void()> done) {
    // The window must exist here, as the callers check. Setting the flag before WM_DESTROY is sent
    // makes a destroy_window called while the program handles that message return at once.
    device.windows.find(handle)->destroying = true;
    device.send_message(handle, WM_DESTROY, 0, 0, {},
                        [&device, handle, done](std::optional<protocol::ProcedureResult>) {
                            for_each_child(
                                device.windows, handle,
                                [&device](WindowHandle child, std::function<void()> next) {
                                    const Window* window = device.windows.inspect(child);
                                    if (window == nullptr || window->destroying) {
                                        next(); // gone already, or being destroyed on its own
                                        return;
                                    }
                                    announce_destruction(device, child, std::move(next));
                                },
                                done);
                        });
}

void finish_destruction(Device& device, WindowHandle handle, std::function<void()> done) {
    Window* window = device.windows.find(handle);
    // Gone, or already being finished by another destruction that reached it: going on here would
    // send a second WM_NCDESTROY.
    if (window == nullptr || window->finishing) {
        done();
        return;
    }
    window->finishing = true;
    auto last_message = [&device, handle, done] {
        device.send_message(handle, WM_NCDESTROY, 0, 0, {},
                            [&device, handle, done](std::optional<protocol::ProcedureResult>) {
                                // The window leaves the tree only after the answer, so its handle
                                // still works while the program handles WM_NCDESTROY.
                                forget_window(device, handle);
                                done();
                            });
    };
    for_each_child(
        device.windows, handle,
        [&device](WindowHandle child, std::function<void()> next) {
            const Window* window = device.windows.inspect(child);
            if (window == nullptr || !window->destroying) {
                next(); // a child made during WM_DESTROY goes with its parent, unannounced
                return;
            }
            finish_destruction(device, child, std::move(next));
        },
        std::move(last_message));
}

} // namespace

void create_window(Device& device, Window window,
                   std::function<void(WindowHandle, std::uint32_t)> done) {
    if (device.window_manager.prepare_window != nullptr) {
        device.window_manager.prepare_window(device, window);
    }
    Window& created = device.windows.create(std::move(window));
    WindowHandle handle = created.handle;
    device.send_message(
        handle, WM_CREATE, 0, 0, {},
        [&device, handle, done](std::optional<protocol::ProcedureResult> result) {
            const Window* window = device.windows.inspect(handle);
            // The program may have destroyed the window while it handled WM_CREATE.
            if (window == nullptr) {
                done(0, ERROR_INVALID_WINDOW_HANDLE);
                return;
            }
            // An answer of -1 to WM_CREATE refuses the window, as in Win32; another answer, or
            // none, lets it go on. The caller is told once the window's end has run.
            if (result && result->result == -1) {
                destroy_window(device, handle, [done] { done(0, ERROR_INVALID_WINDOW_HANDLE); });
                return;
            }
            send_in_order(device, first_place_messages(*window), [&device, handle, done] {
                const Window* window = device.windows.inspect(handle);
                if (window == nullptr) {
                    done(0, ERROR_INVALID_WINDOW_HANDLE);
                    return;
                }
                if (window->parent == 0 && window->visible()) {
                    log_window_shown(device, *window);
                }
                done(handle, 0);
            });
        });
}

void destroy_window(Device& device, WindowHandle handle, std::function<void()> done) {
    const Window* window = device.windows.inspect(handle);
    // A second call answers at once and does not wait for the destruction under way to end.
    if (window == nullptr || window->destroying) {
        done();
        return;
    }
    // The active window is deactivated before it hears of its end, as when it is hidden.
    auto announce = [&device, handle, done] {
        // Looked up again because destroying is not yet set while the hook runs, so another call
        // may have ended the window or begun to.
        const Window* window = device.windows.inspect(handle);
        if (window == nullptr || window->destroying) {
            done();
            return;
        }
        announce_destruction(device, handle, [&device, handle, done] {
            finish_destruction(device, handle, std::move(done));
        });
    };
    // The hook must call its continuation, or the window's end never goes on.
    if (device.window_manager.window_leaving != nullptr) {
        device.window_manager.window_leaving(device, handle, std::move(announce));
    } else {
        announce();
    }
}

void log_procedure_change(Device& device, const Window& window, pid_t by, const char* reason) {
    const Procedure* procedure = device.procedures.find(window.procedure());
    Json fields;
    fields["hwnd"] = window.handle;
    fields["class"] = to_utf8(window.class_name);
    fields["by_pid"] = by;
    // With no registered procedure, or one of pid 0, proc_pid is written as null rather than left
    // out.
    if (procedure != nullptr && procedure->pid != 0) {
        fields["proc_pid"] = procedure->pid;
    } else {
        fields["proc_pid"] = nullptr;
    }
    if (reason != nullptr) {
        fields["reason"] = reason;
    }
    device.log.record("wndproc-set", std::move(fields));
}

} // namespace device::server
