// Requests on windows: classes, creating, destroying and finding windows, their longs,
// place, visibility, relations and enabled state.
#include "handlers.h"

#include "../window_manager/controls/menu_bars.h"
#include "../window_manager/dialogs.h"
#include "../window_manager/services/activation.h"
#include "../window_manager/services/window_state_changes.h"

#include "../core/geometry.h"
#include "../core/platform_windows.h"
#include "../core/window_life.h"

namespace device::server {

namespace {

// ShowWindow's commands that show a window without activating it.
bool activates_when_shown(std::int32_t command) {
    // True for every other command, 0 included, so a caller has to rule out hiding first.
    return command != SW_SHOWNOACTIVATE && command != SW_SHOWNA;
}

} // namespace

// Registers a class under the caller's pid. A procedure of 0 or one in token form is refused
// before anything is stored; success is answered as 1 with no error, a name already taken as 0
// with its error.
Outcome<protocol::RegisterClassRequest> handle(Device& device, Client& client,
                                               const protocol::RegisterClassRequest& request) {
    if (request.procedure == 0 || protocol::is_procedure_token(request.procedure)) {
        return protocol::RegisterClassRequest::Reply{0, ERROR_INVALID_PARAMETER};
    }
    // The procedure is recorded together with the caller's pid, because an address means something
    // only inside the process it came from.
    WindowClass window_class{request.class_name,
                             device.procedures.of_process(client.pid, request.procedure),
                             request.style};
    if (!device.windows.register_class(client.pid, std::move(window_class))) {
        return protocol::RegisterClassRequest::Reply{0, ERROR_CLASS_ALREADY_EXISTS};
    }
    return protocol::RegisterClassRequest::Reply{1, 0};
}

// Fills in a Window record, hands it to create_window and answers once creation, and activation
// where it applies, has finished. Each refusal comes before create_window is called, so a refused
// request leaves no window behind.
Outcome<protocol::CreateWindowRequest> handle(Device& device, Client& client,
                                              const protocol::CreateWindowRequest& request) {
    using Reply = protocol::CreateWindowRequest::Reply;
    const WindowClass* window_class = device.windows.find_class(client.pid, request.class_name);
    if (window_class == nullptr) {
        return Reply{0, ERROR_CANNOT_FIND_WND_CLASS};
    }
    // Counted before the new window exists: a process already holding the maximum is refused, so
    // it never goes above it by this request.
    if (device.windows.count_of(client.pid) >= maximum_windows_per_process) {
        return Reply{0, ERROR_NO_MORE_USER_HANDLES};
    }
    Window window;
    window.class_name = window_class->name;
    window.text = request.text;
    window.style = request.style;
    window.ex_style = request.ex_style;
    window.owner_pid = client.pid;
    // The class's procedure is the first one the window has; GWL_WNDPROC later replaces it through
    // set_procedure.
    window.procedures = {window_class->procedure};
    if (request.parent != 0) {
        const Window* parent = device.windows.inspect(request.parent);
        if (parent == nullptr) {
            return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
        }
        // Only a child deepens the tree, so a WS_POPUP window is let through however deep the
        // window it names lies. A parent whose nesting equals the maximum can take no more
        // children.
        if (!(request.style & WS_POPUP) &&
            device.windows.nesting_of(*parent) >= maximum_window_nesting) {
            return Reply{0, ERROR_NOT_ENOUGH_MEMORY};
        }
        // A window with a parent and without WS_POPUP is a child of that parent.
        if (request.style & WS_POPUP) {
            // An owned window stays top-level: its parent remains 0, which the activation test
            // below relies on, and the request's id is not kept.
            window.owner = request.parent;
        } else {
            window.parent = request.parent;
            window.control_id = request.id;
        }
    }
    const auto& display = device.settings().display;
    // Each default is replaced on its own: the position by 0, the size by the full display, with
    // nothing taken off for the taskbar. On a 240 by 320 display, four defaults give a 240 by 320
    // window at 0, 0.
    std::int32_t x = request.x == CW_USEDEFAULT ? 0 : request.x;
    std::int32_t y = request.y == CW_USEDEFAULT ? 0 : request.y;
    std::int32_t width = request.width == CW_USEDEFAULT ? display.width : request.width;
    std::int32_t height = request.height == CW_USEDEFAULT ? display.height : request.height;
    window.rect = rect_at(x, y, width, height);
    // Worked out now because the record is moved into create_window below and must not be read
    // after that.
    bool activates = window.parent == 0 && (window.style & WS_VISIBLE) != 0;
    // The reply is shared between the callbacks and the waiting answer, since this function may
    // return before either callback has run. It stays empty until the work is done, and
    // answer_when looks at it until it holds a value.
    auto reply = std::make_shared<std::optional<Reply>>();
    // A visible top-level window is activated before its creation is answered.
    create_window(device, std::move(window),
                  [&device, reply, activates](WindowHandle handle, std::uint32_t error) {
                      // The window is looked up afresh by its handle: creation may have failed,
                      // and then there is nothing to activate. In that case, and for a child, a
                      // hidden window or one that cannot be active, the handle and error are
                      // answered at once.
                      const Window* created = device.windows.inspect(handle);
                      if (created == nullptr || !activates || !can_be_active(device, *created)) {
                          *reply = Reply{handle, error};
                          return;
                      }
                      // The reply is filled in only from this callback, so the caller does not
                      // hear of its window before the activation has ended.
                      set_foreground(device, handle, [reply, handle, error] {
                          *reply = Reply{handle, error};
                      });
                  });
    return answer_when<Reply>([reply] { return *reply; });
}

// Checks that the window exists before checking who owns it, so an unknown handle gets the handle
// error and another process's window gets access denied. The reply is written by destroy_window's
// callback, once the destruction is over.
Outcome<protocol::DestroyWindowRequest> handle(Device& device, Client& client,
                                               const protocol::DestroyWindowRequest& request) {
    using Reply = protocol::DestroyWindowRequest::Reply;
    const Window* window = device.windows.inspect(request.window);
    if (window == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    if (window->owner_pid != client.pid) {
        return Reply{ERROR_ACCESS_DENIED}; // only the window's own thread destroys it
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    destroy_window(device, request.window, [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

// Finding nothing is no error here: the reply has only a handle, which is 0 when no top-level
// window matches.
Outcome<protocol::FindWindowRequest> handle(Device& device, Client&,
                                            const protocol::FindWindowRequest& request) {
    return protocol::FindWindowRequest::Reply{
        device.windows.find_top_level(request.class_name, request.text)};
}

// Reads one of the window's longs, widened to 64 bits. The indexes named here are fields of every
// window; any other is tried as a dialog's long.
Outcome<protocol::GetWindowLongRequest> handle(Device& device, Client& client,
                                               const protocol::GetWindowLongRequest& request) {
    using Reply = protocol::GetWindowLongRequest::Reply;
    const Window* window = device.windows.inspect(request.window);
    if (window == nullptr) {
        return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
    }
    switch (request.index) {
        case GWL_WNDPROC:
            // The stored procedure is an id of the device's, so it is turned into a value meant
            // for this caller; two processes may be given different values for the same window.
            return Reply{device.procedure_value_for(client.pid, window->procedure()), 0};
        case GWL_STYLE:
            return Reply{static_cast<std::int64_t>(window->style), 0};
        case GWL_EXSTYLE:
            return Reply{static_cast<std::int64_t>(window->ex_style), 0};
        case GWL_ID:
            return Reply{static_cast<std::int64_t>(window->control_id), 0};
        case GWL_USERDATA:
            return Reply{window->user_data, 0};
        default:
            // A null pointer means the window has no such long, and the index is then refused.
            // SetWindowLong goes through the same lookup, so both accept the same dialog indexes.
            if (const std::int64_t* dialog_long =
                    dialog_window_long(device, request.window, request.index)) {
                return Reply{*dialog_long, 0};
            }
            return Reply{0, ERROR_INVALID_PARAMETER};
    }
}

// Writes one long and answers with the value it had before. An error is answered with 0, which can
// also be a true previous value, so the error field is what tells the two apart.
Outcome<protocol::SetWindowLongRequest> handle(Device& device, Client& client,
                                               const protocol::SetWindowLongRequest& request) {
    using Reply = protocol::SetWindowLongRequest::Reply;
    Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        return Reply{0, ERROR_INVALID_WINDOW_HANDLE};
    }
    switch (request.index) {
        case GWL_WNDPROC: {
            // The device lets any process replace any window's procedure. A procedure of a
            // process that has ended is refused: a window never gets one.
            auto procedure = device.procedure_from_value(client.pid, request.value);
            // A value that names no procedure and one whose process has ended end in the same
            // error, and the window keeps the procedure it had.
            const Procedure* found = procedure ? device.procedures.find(*procedure) : nullptr;
            if (found == nullptr || !found->alive) {
                return Reply{0, ERROR_INVALID_PARAMETER};
            }
            // The former procedure is kept as an id and translated for the caller in the reply.
            // The change is logged after it is made, so the log call sees the window with its new
            // procedure.
            ProcedureId previous = device.windows.set_procedure(*window, *procedure);
            log_procedure_change(device, *window, client.pid);
            return Reply{device.procedure_value_for(client.pid, previous), 0};
        }
        case GWL_STYLE: {
            auto previous = window->style;
            // Keeps the low 32 bits and does nothing more: turning WS_VISIBLE on or off here
            // neither logs nor activates, as ShowWindow does.
            window->style = static_cast<std::uint32_t>(request.value);
            return Reply{static_cast<std::int64_t>(previous), 0};
        }
        case GWL_EXSTYLE: {
            auto previous = window->ex_style;
            window->ex_style = static_cast<std::uint32_t>(request.value);
            return Reply{static_cast<std::int64_t>(previous), 0};
        }
        case GWL_ID: {
            auto previous = window->control_id;
            window->control_id = static_cast<std::uint64_t>(request.value);
            return Reply{static_cast<std::int64_t>(previous), 0};
        }
        case GWL_USERDATA: {
            auto previous = window->user_data;
            window->user_data = request.value;
            return Reply{previous, 0};
        }
        default:
            if (std::int64_t* dialog_long =
                    dialog_window_long(device, request.window, request.index)) {
                // The pointer leads to the dialog's own storage, so the exchange stores the new
                // value and yields the old one in a single step.
                return Reply{std::exchange(*dialog_long, request.value), 0};
            }
            return Reply{0, ERROR_INVALID_PARAMETER};
    }
}

// An unknown window is answered with the reply as it was made, without an error code; exists is
// set only once the window is found.
Outcome<protocol::WindowInfoRequest> handle(Device& device, Client&,
                                            const protocol::WindowInfoRequest& request) {
    protocol::WindowInfoRequest::Reply reply;
    const Window* window = device.windows.inspect(request.window);
    if (window == nullptr) {
        return reply;
    }
    reply.exists = true;
    reply.window_rect = device.windows.screen_rect(*window);
    // The client area is the whole window moved to 0, 0, with no border taken off: a window from
    // 10, 20 to 110, 70 has the client area 0, 0, 100, 50.
    reply.client_rect = {0, 0, width_of(window->rect), height_of(window->rect)};
    reply.style = window->style;
    return reply;
}

// Sets or clears WS_VISIBLE first, then logs, then settles which window is active. The reply is
// the visibility from before the call, and it waits only where an activation has to finish.
Outcome<protocol::ShowWindowRequest> handle(Device& device, Client&,
                                            const protocol::ShowWindowRequest& request) {
    using Reply = protocol::ShowWindowRequest::Reply;
    Window* window = device.windows.find(request.window);
    if (window == nullptr) {
        return Reply{false, ERROR_INVALID_WINDOW_HANDLE};
    }
    // Has to be read before the style changes below, as it is both the answer and the test for a
    // real change.
    bool was_visible = window->visible();
    // Command 0 hides; every other command shows, and they differ only in whether they activate.
    bool show = request.command != 0;
    if (show) {
        window->style |= WS_VISIBLE;
    } else {
        window->style &= ~WS_VISIBLE;
    }
    // Only a top-level window whose visibility really changed is logged, so showing a visible
    // window again adds no entry.
    if (window->parent == 0 && show != was_visible) {
        if (show) {
            log_window_shown(device, *window);
        } else {
            log_window_hidden(device, *window);
        }
    }
    // These cases leave activation alone and are answered at once: any child, and a top-level
    // window shown that was already visible, is shown without activating, or cannot be active.
    // SW_SHOWNA on a hidden top-level window is thus logged and answered with false here. Every
    // hiding of a top-level window goes on below.
    if (window->parent != 0 || (show && (was_visible || !activates_when_shown(request.command) ||
                                         !can_be_active(device, *window)))) {
        return Reply{was_visible, 0};
    }
    // A hidden top-level window shown becomes the active one; the active window hidden: the
    // next one does.
    auto reply = std::make_shared<std::optional<Reply>>();
    auto answer = [reply, was_visible] { *reply = Reply{was_visible, 0}; };
    if (show) {
        set_foreground(device, request.window, answer);
    } else {
        activate_next(device, request.window, answer);
    }
    return answer_when<Reply>([reply] { return *reply; });
}

// Both checks come before the window is raised, so a refused request leaves the order of windows
// as it was. A width or height of 0 is accepted. The full rectangle is always passed on, and the
// move and resize flags tell move_window which parts of it to use.
Outcome<protocol::MoveWindowRequest> handle(Device& device, Client&,
                                            const protocol::MoveWindowRequest& request) {
    using Reply = protocol::MoveWindowRequest::Reply;
    if (device.windows.inspect(request.window) == nullptr) {
        return Reply{ERROR_INVALID_WINDOW_HANDLE};
    }
    if (request.width < 0 || request.height < 0) {
        return Reply{ERROR_INVALID_PARAMETER};
    }
    if (request.to_top) {
        device.windows.bring_to_top(request.window);
    }
    Rect place = rect_at(request.x, request.y, request.width, request.height);
    auto reply = std::make_shared<std::optional<Reply>>();
    move_window(device, request.window, place, request.move, request.resize,
                [reply] { *reply = Reply{0}; });
    return answer_when<Reply>([reply] { return *reply; });
}

// The window is not checked up front because Focus, Foreground and Active do not use it. For
// Parent and DialogItem an unknown handle simply gives 0, the same answer as having no such
// relation.
Outcome<protocol::RelatedWindowRequest> handle(Device& device, Client& client,
                                               const protocol::RelatedWindowRequest& request) {
    using Reply = protocol::RelatedWindowRequest::Reply;
    const Window* window = device.windows.inspect(request.window);
    switch (request.relation) {
        case protocol::WindowRelation::Parent:
            // A child's parent; for a top-level window, its owner.
            return Reply{window == nullptr     ? 0
                         : window->parent != 0 ? window->parent
                                               : window->owner};
        case protocol::WindowRelation::DialogItem:
            if (window != nullptr) {
                // Searches direct children only, and the first match wins when ids repeat. Just
                // the low 32 bits of the stored id count: an id set to -1 through GWL_ID is held
                // as 64 one bits and is found as 0xFFFFFFFF.
                for (WindowHandle child : window->children) {
                    const Window* control = device.windows.inspect(child);
                    if (control != nullptr &&
                        static_cast<std::uint32_t>(control->control_id) == request.id) {
                        return Reply{child};
                    }
                }
            }
            return Reply{0};
        case protocol::WindowRelation::Focus:
            return Reply{device.windows.focus};
        case protocol::WindowRelation::Foreground:
            return Reply{device.windows.foreground};
        case protocol::WindowRelation::MenuBar:
            return Reply{find_menu_bar(device, request.window)};
        case protocol::WindowRelation::Active: {
            const Window* front = device.windows.inspect(device.windows.foreground);
            // Foreground is the same for every caller, but Active is the caller's own: 0 when
            // another process owns the front window or there is none.
            return Reply{front != nullptr && front->owner_pid == client.pid ? front->handle : 0};
        }
    }
    // Every case returns, so only a value outside the enumeration gets here.
    return Refusal{"unknown window relation"};
}

Outcome<protocol::EnableWindowRequest> handle(Device& device, Client&,
                                              const protocol::EnableWindowRequest& request) {
    using Reply = protocol::EnableWindowRequest::Reply;
    const Window* window = device.windows.inspect(request.window);
    if (window == nullptr) {
        return Reply{false, ERROR_INVALID_WINDOW_HANDLE};
    }
    auto reply = std::make_shared<std::optional<Reply>>();
    // The answer is built before set_enabled starts, so it holds the former state, as whether the
    // window was disabled: disabling an enabled window answers false, enabling a disabled one
    // answers true.
    set_enabled(device, request.window, request.enable,
                [reply, answer = Reply{!window->enabled(), 0}] { *reply = answer; });
    return answer_when<Reply>([reply] { return *reply; });
}

} // namespace device::server
