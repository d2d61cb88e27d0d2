// The device tool's requests that stand for what a person does to the device: the stylus, the
// hardware keys and typing, answering a message box, starting a program, turning the screen, and
// the devsim commands that change the device's files and programs (ToolRecord). Each is marked
// Origin::Person on its line of the list of requests (protocol.h).
#pragma once

#include "reply_shapes.h"
#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace device::protocol {

enum class StylusAction : std::uint8_t { Down = 1, Move = 2, Up = 3 };
DEVICE_ENUM_BOUNDS(StylusAction, Down, Up)

struct StylusRequest {
    StylusAction action = StylusAction::Down;
    std::int32_t x = 0, y = 0;
    DEVICE_FIELDS(action, x, y)
    using Reply = ErrorTextReply;
};

struct AnswerRequest {
    std::int32_t answer = 0;
    DEVICE_FIELDS(answer)
    using Reply = ErrorTextReply;
};

struct ToolStartRequest {
    std::u16string path;
    std::optional<std::u16string> parameters;
    // False when the start is part of a devsim command that is itself logged as input (install
    // starts the installer): the start is then not logged as input of its own.
    bool as_input = true;
    DEVICE_FIELDS(path, parameters, as_input)
    struct Reply {
        std::int32_t pid = 0;
        std::string error;
        DEVICE_FIELDS(pid, error)
    };
};

// A devsim command that changes the device without any request of its own standing for it
// (install, uninstall, push, kill), in the words a recording gives it again: the server logs it
// as input and does nothing else.
struct ToolRecordRequest {
    std::string command;
    DEVICE_FIELDS(command)
    using Reply = ErrorTextReply;
};

// The device tool turns the screen to portrait or landscape.
struct RotateRequest {
    bool landscape = false;
    DEVICE_FIELDS(landscape)
    using Reply = ErrorTextReply;
};

enum class HardwareKey : std::uint8_t {
    Back = 1,
    LeftSoft = 2,
    RightSoft = 3,
    Enter = 4,
    Up = 5,
    Down = 6,
    Type = 7, // no key of its own: types `text` into the focused control
    PageUp = 8,
    PageDown = 9,
    Home = 10,
    End = 11
};
DEVICE_ENUM_BOUNDS(HardwareKey, Back, End)

// The device tool presses a hardware key or types text. Answered once the windows have handled
// it.
struct ToolKeyRequest {
    HardwareKey key = HardwareKey::Back;
    std::u16string text;
    DEVICE_FIELDS(key, text)
    using Reply = ErrorTextReply;
};

// Whether this request, of a kind that is a person's input, is logged as input: a program started
// as part of a devsim command that is logged itself is not.
template <typename Request> constexpr bool logged_as_input(const Request&) {
    return true;
}
inline bool logged_as_input(const ToolStartRequest& request) {
    return request.as_input;
}

} // namespace device::protocol
