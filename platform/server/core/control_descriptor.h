// A built-in control: a kind of window the platform itself runs, in the server. Its descriptor
// is the table the core runs it through: the class it is known by, the procedure that runs it,
// what the window snapshot shows of it and how the window manager treats its windows. Each
// control defines its descriptor in the file that implements it (window_manager/controls/);
// window_manager/controls/builtin_controls.h lists them all. Its state is kept on the window
// (Window::control) and goes with it.
#pragma once

#include "client.h"
#include "windows.h"

#include "../../protocol/window_snapshot.h"

#include <any>
#include <cstdint>
#include <string_view>

namespace device::server {

class Device;

using ControlProcedure = void (*)(Device& device, WindowHandle window, std::uint32_t message,
                                  std::uint64_t wparam, std::int64_t lparam,
                                  protocol::MessageData data, CallCompletion done);
using ControlSnapshot = void (*)(const Device& device, const Window& window,
                                 protocol::WindowSnapshot& snapshot);

struct ControlDescriptor {
    protocol::WindowKind kind = protocol::WindowKind::Plain; // what the window snapshot says it is
    std::u16string_view class_name;
    // Programs may create it by its class name (CreateWindowExW, dialog templates).
    bool registered = false;
    std::uint16_t atom = 0; // its class atom in dialog templates; 0 when templates cannot name it
    ControlProcedure procedure = nullptr;
    ControlSnapshot snapshot = nullptr; // null: nothing beyond the common fields
    // In a dialog the up and down keys go to it rather than move the focus (a list moves its
    // selection with them).
    bool wants_arrows = false;
    // A window of it made with WS_VSCROLL keeps the standard scroll bar; the controls that
    // scroll themselves (a list box) keep none.
    bool standard_scroll_bar = false;
    // One of the bars and buttons that only go with their owner: never the active window.
    bool goes_with_owner = false;
    // Made active again, it gives the focus back to the control that had it when it was
    // deactivated, as the dialog manager does; any other window takes the focus itself.
    bool restores_focus = false;
};

// The state a control keeps on its window, if the window holds one of that type.
template <class State> State* state_of(Window& window) {
    return std::any_cast<State>(&window.control);
}
template <class State> const State* state_of(const Window& window) {
    return std::any_cast<State>(&window.control);
}
// The state, made fresh the first time a control needs it.
template <class State> State& ensure_state(Window& window) {
    if (state_of<State>(window) == nullptr) {
        window.control = State{};
    }
    return *state_of<State>(window);
}

} // namespace device::server
