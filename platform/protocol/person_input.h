// The device tool's requests that stand for what a person does to the device: the stylus, the
// hardware keys and typing, answering a message box, starting a program, turning the screen, and
// the devsim commands that change the device's files and programs (ToolRecord). The
// server logs each of them as an `input` event when it arrives, whichever tool sent it (devsim's
// input commands, the live view), and `devsim record` turns those events back into devsim commands.
// A new kind of input is one more line here and one more line in the recorder's table of commands.
#pragma once

#include "protocol.h"

namespace device::protocol {

template <typename Request> constexpr bool is_person_input = false;
template <> inline constexpr bool is_person_input<StylusRequest> = true;
template <> inline constexpr bool is_person_input<ToolKeyRequest> = true;
template <> inline constexpr bool is_person_input<AnswerRequest> = true;
template <> inline constexpr bool is_person_input<ToolStartRequest> = true;
template <> inline constexpr bool is_person_input<RotateRequest> = true;
template <> inline constexpr bool is_person_input<ToolRecordRequest> = true;

// Whether this request, of a kind that is input, is logged as input: a program started as part
// of a devsim command that is logged itself is not.
template <typename Request> constexpr bool logged_as_input(const Request&) {
    return true;
}
inline bool logged_as_input(const ToolStartRequest& request) {
    return request.as_input;
}

} // namespace device::protocol
