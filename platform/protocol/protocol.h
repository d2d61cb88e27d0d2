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
#include "reply_shapes.h"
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

// What a request is beyond its fields, as the marks after its sender on its line of the list
// say: a request marked with none stands for its peer alone and drops the list box copy.
//
// Whether a request stands for what a person does to the device (Origin::Person): the server
// logs it as an `input` event as it arrives, whichever tool sent it (devsim's input commands, the
// live view), and `devsim record` turns those events back into devsim commands. A new kind of
// input is this mark on its line and one more line in the recorder's table of commands
// (tools/devsim/recording/recording.cpp), whose build fails without it.
enum class Origin : std::uint8_t { Peer, Person };

// What a request does to the client library's copy of a list box's items (list_box_batch.h),
// which lets it answer a run of LB_ADDSTRING itself: before the request it sends the additions
// still pending, and then keeps the copy only while the request cannot change the list.
enum class ListBoxCopy : std::uint8_t {
    // Forgets the copy: the request may change the list, or lets other programs change it while
    // the caller waits (for objects, messages, a person), or destroys windows with their children.
    Drops,
    // Keeps the copy: the request names no window and changes no list.
    Keeps,
    // Keeps the copy unless the request's `window` is the list's.
    KeepsUnlessNamed,
    // Keeps the copy unless the request's `window` is the list's and its `message` may change the
    // list's items (SendMessage: not for the messages that only read the list or its selection).
    KeepsUnlessChanged,
    // Sends no pending addition: the request neither reads nor changes a list's items, or is the
    // batch's own (ListBoxContents, ListBoxAdd).
    Untouched,
};

struct RequestFacts {
    Origin origin = Origin::Peer;
    ListBoxCopy list_box_copy = ListBoxCopy::Drops;
};

constexpr RequestFacts with_mark(RequestFacts facts, Origin origin) {
    facts.origin = origin;
    return facts;
}
constexpr RequestFacts with_mark(RequestFacts facts, ListBoxCopy copy) {
    facts.list_box_copy = copy;
    return facts;
}
template <typename... Marks> constexpr RequestFacts facts_of(Marks... marks) {
    RequestFacts facts;
    ((facts = with_mark(facts, marks)), ...);
    return facts;
}

// Whether a request names a window, which a list box copy's rule may look at.
template <typename Request> constexpr bool names_window = requires(const Request& request) {
    request.window;
};

// The list of requests: each with who may send it and then its marks, if any (RequestFacts).
// Adding one: its structs in its sender's file, its line here, one handler in the server, one
// call in the client.
#define DEVICE_REQUESTS(X)                                                                         \
    X(Hello, Any, ListBoxCopy::Keeps)                                                              \
    X(ExitProcess, Program, ListBoxCopy::Keeps)                                                    \
    X(CreateEvent, Program, ListBoxCopy::Keeps)                                                    \
    X(ModifyEvent, Any, ListBoxCopy::Keeps)                                                        \
    X(CloseHandle, Any, ListBoxCopy::Keeps)                                                        \
    X(Wait, Any)                                                                                   \
    X(StartProcess, Program, ListBoxCopy::Keeps)                                                   \
    X(RegisterClass, Program, ListBoxCopy::Keeps)                                                  \
    X(CreateWindow, Program, ListBoxCopy::Keeps)                                                   \
    X(DestroyWindow, Any)                                                                          \
    X(FindWindow, Any, ListBoxCopy::Keeps)                                                         \
    X(GetWindowLong, Any, ListBoxCopy::KeepsUnlessNamed)                                           \
    X(SetWindowLong, Any, ListBoxCopy::KeepsUnlessNamed)                                           \
    X(WindowInfo, Any, ListBoxCopy::KeepsUnlessNamed)                                              \
    X(ShowWindow, Any, ListBoxCopy::KeepsUnlessNamed)                                              \
    X(SendMessage, Any, ListBoxCopy::KeepsUnlessChanged)                                           \
    X(CallProcedure, Any, ListBoxCopy::KeepsUnlessNamed)                                           \
    X(DefaultProcedure, Any, ListBoxCopy::KeepsUnlessNamed)                                        \
    X(PostMessage, Any, ListBoxCopy::KeepsUnlessNamed)                                             \
    X(GetMessage, Program)                                                                         \
    X(PostQuit, Program, ListBoxCopy::Keeps)                                                       \
    X(SetCapture, Any, ListBoxCopy::KeepsUnlessNamed)                                              \
    X(ScreenInfo, Any, ListBoxCopy::Untouched)                                                     \
    X(RecognizeGesture, Any, ListBoxCopy::KeepsUnlessNamed)                                        \
    X(MessageBox, Program)                                                                         \
    X(ProgramLog, Program, ListBoxCopy::Keeps)                                                     \
    X(Query, Tool)                                                                                 \
    X(SignalEvent, Tool)                                                                           \
    X(WaitForExit, Tool)                                                                           \
    X(WaitForWindow, Tool)                                                                         \
    X(WaitForLog, Tool)                                                                            \
    X(WaitForObject, Tool)                                                                         \
    X(WaitForIdle, Tool)                                                                           \
    X(Screen, Tool)                                                                                \
    X(Stylus, Tool, Origin::Person)                                                                \
    X(Answer, Tool, Origin::Person)                                                                \
    X(ToolSend, Tool)                                                                              \
    X(ShellCommand, Tool)                                                                          \
    X(ToolStart, Tool, Origin::Person)                                                             \
    X(ToolFault, Tool)                                                                             \
    X(Shutdown, Tool)                                                                              \
    X(DialogBox, Program)                                                                          \
    X(EndDialog, Any, ListBoxCopy::Keeps)                                                          \
    X(RelatedWindow, Any, ListBoxCopy::Untouched)                                                  \
    X(EnableWindow, Any, ListBoxCopy::KeepsUnlessNamed)                                            \
    X(SetFocus, Any, ListBoxCopy::KeepsUnlessNamed)                                                \
    X(SetForeground, Any, ListBoxCopy::KeepsUnlessNamed)                                           \
    X(MoveWindow, Any, ListBoxCopy::KeepsUnlessNamed)                                              \
    X(ScrollInfo, Any, ListBoxCopy::KeepsUnlessNamed)                                              \
    X(InitDialog, Any, ListBoxCopy::Keeps)                                                         \
    X(CreateMenuBar, Program, ListBoxCopy::Keeps)                                                  \
    X(ToolKey, Tool, Origin::Person)                                                               \
    X(ListBoxContents, Program, ListBoxCopy::Untouched)                                            \
    X(ListBoxAdd, Program, ListBoxCopy::Untouched)                                                 \
    X(ScrollWindow, Any, ListBoxCopy::KeepsUnlessNamed)                                            \
    X(Rotate, Tool, Origin::Person)                                                                \
    X(LoadMenu, Program, ListBoxCopy::Keeps)                                                       \
    X(Menu, Program, ListBoxCopy::Keeps)                                                           \
    X(OpenForWriting, Program, ListBoxCopy::Keeps)                                                 \
    X(ToolTerminate, Tool)                                                                         \
    X(Reboot, Tool)                                                                                \
    X(FileInUse, Any, ListBoxCopy::Keeps)                                                          \
    X(ToolRecord, Tool, Origin::Person)                                                            \
    X(Timer, Program, ListBoxCopy::KeepsUnlessNamed)                                               \
    X(ModelessDialog, Program)

// A build may add requests of its own at the end of the list: none does but the test's build of
// the client library that speaks another protocol version (tests/device_programs/), which the
// server must refuse at the greeting.
#ifndef DEVICE_EXTRA_REQUESTS
#define DEVICE_EXTRA_REQUESTS(X)
#endif

enum class RequestId : std::uint16_t {
#define DEVICE_REQUEST_ID(name, ...) name,
    DEVICE_REQUESTS(DEVICE_REQUEST_ID) DEVICE_EXTRA_REQUESTS(DEVICE_REQUEST_ID)
#undef DEVICE_REQUEST_ID
        Count
};

template <typename Request> struct RequestTraits;
#define DEVICE_REQUEST_TRAITS(name, sender, ...)                                                   \
    template <> struct RequestTraits<name##Request> {                                              \
        static constexpr RequestId id = RequestId::name;                                           \
        static constexpr const char* label = #name;                                                \
        static constexpr SenderRole role = SenderRole::sender;                                     \
        static constexpr RequestFacts facts = facts_of(__VA_ARGS__);                               \
        static constexpr bool person_input = facts.origin == Origin::Person;                       \
        static constexpr ListBoxCopy list_box_copy = facts.list_box_copy;                          \
    };                                                                                             \
    static_assert(RequestTraits<name##Request>::list_box_copy != ListBoxCopy::Keeps ||             \
                      !names_window<name##Request>,                                                \
                  #name " names a window: it keeps the list box copy unless it names the list's "  \
                        "(KeepsUnlessNamed)");                                                     \
    static_assert(                                                                                 \
        (RequestTraits<name##Request>::list_box_copy != ListBoxCopy::KeepsUnlessNamed &&           \
         RequestTraits<name##Request>::list_box_copy != ListBoxCopy::KeepsUnlessChanged) ||        \
            names_window<name##Request>,                                                           \
        #name " names no window for its list box copy's rule to look at");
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
#define DEVICE_REQUEST_SHAPE(name, sender, ...)                                                    \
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
