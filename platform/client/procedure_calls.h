// Calling window procedures wherever they live. A procedure of this process is called
// directly; one of another process runs there, as a call the server forwards; one of the
// platform's own controls runs in the server.
#pragma once

#include "../protocol/protocol.h"

#include <windows.h>

namespace device::client {

// Runs a procedure of this process for a call that came from the server: the message's data
// is given a local home, and what the procedure wrote into it goes back.
protocol::ProcedureResult run_local_procedure(std::uint64_t address, std::uint64_t window,
                                              std::uint32_t message, std::uint64_t wparam,
                                              std::int64_t lparam,
                                              const protocol::MessageData& data);

// The data a message's pointer parameter stands for, read from this process's memory.
protocol::MessageData data_of_message(UINT message, WPARAM wParam, LPARAM lParam);

// Puts a remote procedure's answer back where this process's caller expects it.
void deliver_message_data(UINT message, WPARAM wParam, LPARAM lParam,
                          const protocol::MessageData& data);

// Completes a request that ran a procedure: calls it here when the server says it lives here.
LRESULT finish_procedure_request(const protocol::ProcedureOutcome& outcome, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam);

inline std::uint64_t handle_value(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
inline HWND window_of(std::uint64_t value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

} // namespace device::client
