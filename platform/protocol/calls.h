// A window procedure as the protocol carries it: the values that stand for one, where one that a
// request runs has run (ProcedureOutcome), and the two frames of a call into a program's window
// procedure, which the server hands a program while it waits in a request.
#pragma once

#include "messages.h"
#include "wire.h"

#include <cstdint>
#include <optional>

namespace device::protocol {

// Procedure values with these top bits are tokens issued by the server: no user-space address
// of this host has them, so a token can never be mistaken for a procedure of the caller's.
constexpr std::uint64_t procedure_token_tag = 0xDE00'0000'0000'0000ull;
constexpr std::uint64_t procedure_token_mask = 0xFF00'0000'0000'0000ull;
constexpr bool is_procedure_token(std::uint64_t value) {
    return (value & procedure_token_mask) == procedure_token_tag;
}

// Where a procedure runs, as the server answers a request that calls one: in the caller itself
// (run_locally holds the address), or already run elsewhere (result and data hold the outcome).
struct ProcedureOutcome {
    std::optional<std::uint64_t> run_locally;
    std::int64_t result = 0;
    MessageData data;
    std::uint32_t error = 0;
    DEVICE_FIELDS(run_locally, result, data, error)
};

// ---- calls into a program ------------------------------------------------------------------

struct ProcedureCall {
    std::uint64_t procedure = 0; // an address in the receiving process
    std::uint64_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
    MessageData data;
    DEVICE_FIELDS(procedure, window, message, wparam, lparam, data)
};

struct ProcedureResult {
    std::int64_t result = 0;
    MessageData data;
    DEVICE_FIELDS(result, data)
};

} // namespace device::protocol
