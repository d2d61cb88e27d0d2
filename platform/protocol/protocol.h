// Every request a device program or the device tool makes of the device server, with its reply,
// and the two frames of a call into a program's window procedure. These files are the one
// definition: the client library's calls and the server's handlers both work from them. This one
// holds the greeting, the list of requests with what each one is (its traits) and the protocol's
// version; the requests themselves are in a file for who sends them: a device program
// (program_requests.h, window_requests.h, dialog_requests.h, menu_requests.h) or the device tool
// (tool_requests.h, and input_requests.h for a person's input), and the calls in calls.h.
//
// Handles, windows and procedures travel as 64-bit numbers. A window procedure value is either
// an address in the caller's own process or a procedure token (see procedure_token_tag), which
// the server resolves to the process and address it stands for.
#pragma once

#include "calls.h"
#include "dialog_requests.h"
#include "input_requests.h"
#include "menu_requests.h"
#include "messages.h"
#include "program_requests.h"
#include "rect.h"
#include "tool_requests.h"
#include "window_requests.h"
#include "window_snapshot.h"
#include "wire.h"
#include "wire_shape.h"

#include <cstdint>
#include <string>

namespace device::protocol {

// The protocol's version, computed from the list of requests at the end of this file.
constexpr std::uint32_t protocol_version();

// ---- session -------------------------------------------------------------------------------

// Who is on the other end of a connection: a device program or the device tool.
enum class PeerRole : std::uint8_t { Program = 1, Tool = 2 };
DEVICE_ENUM_BOUNDS(PeerRole, Program, Tool)

struct HelloRequest {
    std::uint32_t version = protocol_version();
    PeerRole role = PeerRole::Program;
    DEVICE_FIELDS(version, role)
    struct Reply {
        std::int32_t pid = 0;
        std::u16string module_path;
        std::u16string command_line;
        std::string root; // the device's folder on the host
        DEVICE_FIELDS(pid, module_path, command_line, root)
    };
};

// Who may send a request: a device program, the device tool, or either. The server refuses a
// request from the other kind of peer before its handler runs, and ends that connection.
enum class SenderRole : std::uint8_t { Any, Program, Tool };

constexpr bool may_send(SenderRole role, PeerRole peer) {
    switch (role) {
        case SenderRole::Any:
            return true;
        case SenderRole::Program:
            return peer == PeerRole::Program;
        case SenderRole::Tool:
            return peer == PeerRole::Tool;
    }
    return false;
}

// The list of requests, each with who may send it. Adding one: its structs in its sender's file,
// one handler in the server, one call in the client.
#define DEVICE_REQUESTS(X)                                                                         \
    X(Hello, Any)                                                                                  \
    X(ExitProcess, Program)                                                                        \
    X(CreateEvent, Program)                                                                        \
    X(ModifyEvent, Any)                                                                            \
    X(CloseHandle, Any)                                                                            \
    X(Wait, Any)                                                                                   \
    X(StartProcess, Program)                                                                       \
    X(RegisterClass, Program)                                                                      \
    X(CreateWindow, Program)                                                                       \
    X(DestroyWindow, Any)                                                                          \
    X(FindWindow, Any)                                                                             \
    X(GetWindowLong, Any)                                                                          \
    X(SetWindowLong, Any)                                                                          \
    X(WindowInfo, Any)                                                                             \
    X(ShowWindow, Any)                                                                             \
    X(SendMessage, Any)                                                                            \
    X(CallProcedure, Any)                                                                          \
    X(DefaultProcedure, Any)                                                                       \
    X(PostMessage, Any)                                                                            \
    X(GetMessage, Program)                                                                         \
    X(PostQuit, Program)                                                                           \
    X(SetCapture, Any)                                                                             \
    X(ScreenInfo, Any)                                                                             \
    X(RecognizeGesture, Any)                                                                       \
    X(MessageBox, Program)                                                                         \
    X(ProgramLog, Program)                                                                         \
    X(Query, Tool)                                                                                 \
    X(SignalEvent, Tool)                                                                           \
    X(WaitFor, Tool)                                                                               \
    X(Screen, Tool)                                                                                \
    X(Stylus, Tool)                                                                                \
    X(Answer, Tool)                                                                                \
    X(ToolSend, Tool)                                                                              \
    X(ShellCommand, Tool)                                                                          \
    X(ToolStart, Tool)                                                                             \
    X(ToolFault, Tool)                                                                             \
    X(Shutdown, Tool)                                                                              \
    X(DialogBox, Program)                                                                          \
    X(EndDialog, Any)                                                                              \
    X(RelatedWindow, Any)                                                                          \
    X(EnableWindow, Any)                                                                           \
    X(SetFocus, Any)                                                                               \
    X(SetForeground, Any)                                                                          \
    X(MoveWindow, Any)                                                                             \
    X(ScrollInfo, Any)                                                                             \
    X(InitDialog, Any)                                                                             \
    X(CreateMenuBar, Program)                                                                      \
    X(ToolKey, Tool)                                                                               \
    X(ListBoxContents, Program)                                                                    \
    X(ListBoxAdd, Program)                                                                         \
    X(ScrollWindow, Any)                                                                           \
    X(Rotate, Tool)                                                                                \
    X(LoadMenu, Program)                                                                           \
    X(Menu, Program)                                                                               \
    X(OpenForWriting, Program)                                                                     \
    X(ToolTerminate, Tool)                                                                         \
    X(Reboot, Tool)                                                                                \
    X(FileInUse, Any)                                                                              \
    X(ToolRecord, Tool)

// A build may add requests of its own at the end of the list: none does but the test's build of
// the client library that speaks another protocol version (tests/device_programs/), which the
// server must refuse at the greeting.
#ifndef DEVICE_EXTRA_REQUESTS
#define DEVICE_EXTRA_REQUESTS(X)
#endif

enum class RequestId : std::uint16_t {
#define DEVICE_REQUEST_ID(name, role) name,
    DEVICE_REQUESTS(DEVICE_REQUEST_ID) DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_ID)
#undef DEVICE_REQUEST_ID
        Count
};

template <typename Request> struct RequestTraits;
#define DEVICE_REQUEST_TRAITS(name, sender)                                                        \
    template <> struct RequestTraits<name##Request> {                                              \
        static constexpr RequestId id = RequestId::name;                                           \
        static constexpr const char* label = #name;                                                \
        static constexpr SenderRole role = SenderRole::sender;                                     \
    };
DEVICE_REQUESTS(DEVICE_REQUEST_TRAITS)
DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_TRAITS)
#undef DEVICE_REQUEST_TRAITS

// A hash of every request's name, who may send it and the shapes of its fields and of its
// reply's, in the list's order, and of the two frames of a call: two builds have the same
// version exactly when they agree on all of it (but for a hash's rare collision). The server
// refuses a peer whose greeting gives another.
constexpr std::uint32_t protocol_version() {
    // Held as a constant, so that a greeting compares two numbers rather than walking every
    // request's shape again (which takes tens of microseconds) in each process that greets.
    constexpr std::uint32_t version = [] {
        std::uint64_t hash = wire::shape_seed;
#define DEVICE_REQUEST_SHAPE(name, sender)                                                         \
    hash = wire::hash_text(hash, #name);                                                           \
    hash = wire::hash_number(hash, static_cast<std::uint64_t>(SenderRole::sender));                \
    hash = wire::hash_shape<name##Request>(hash);                                                  \
    hash = wire::hash_shape<name##Request::Reply>(hash);
        DEVICE_REQUESTS(DEVICE_REQUEST_SHAPE)
        DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_SHAPE)
#undef DEVICE_REQUEST_SHAPE
        hash = wire::hash_shape<ProcedureCall>(hash);
        hash = wire::hash_shape<ProcedureResult>(hash);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }();
    return version;
}
// Computed while compiling: a change to the list above cannot slip past it.
static_assert(protocol_version() != 0);

} // namespace device::protocol
