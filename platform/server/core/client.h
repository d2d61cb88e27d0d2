// One connection to the server: a device program or the device tool. The connection knows what
// the peer is doing: running its own code (nothing outstanding), waiting in a request, or
// running a call of one of its procedures that the server handed it, nested as a stack.
#pragma once

#include "clock.h"

#include "../../common/frame_io.h"
#include "../../common/unique_fd.h"
#include "../../protocol/protocol.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace device::server {

using ClientId = std::uint64_t;

// What can make a wait's condition hold, so that the device looks at it again only when that
// may have happened: anything at all, only what reaches the waiting process itself (a message
// posted to its queue, a call for one of its procedures, a frame of its own, its deadline), or
// that and a new entry in the event log.
enum class WaitScope { AnyChange, OwnProcess, LogEntries };

// A request whose answer waits for a condition. `poll` gives the reply once the condition
// holds; at the deadline `on_timeout` gives it instead.
struct PendingWait {
    protocol::RequestId request{};
    WaitScope scope = WaitScope::AnyChange;
    std::function<std::optional<wire::Bytes>()> poll;
    std::optional<TimePoint> deadline;
    std::function<wire::Bytes()> on_timeout;
};

// A call handed to the client that has not returned yet.
struct ActiveCall {
    std::uint64_t call_id = 0;
};

using CallCompletion = std::function<void(std::optional<protocol::ProcedureResult>)>;

struct QueuedCall {
    std::uint64_t call_id = 0;
    protocol::ProcedureCall call;
    CallCompletion completion;
};

struct Client {
    ClientId id = 0;
    UniqueFd socket;
    pid_t pid = 0; // the device process this connection belongs to; 0 for the device tool
    protocol::PeerRole role = protocol::PeerRole::Program;
    bool greeted = false;
    bool closed = false;

    std::vector<std::variant<PendingWait, ActiveCall>> stack;
    std::deque<QueuedCall> incoming_calls;
    std::vector<CallCompletion> active_completions; // parallel to the ActiveCall entries
    // The processes whose procedures this one has called and waits on, innermost last.
    std::vector<pid_t> calls_into;

    std::vector<std::byte> input;
    std::vector<std::byte> output;
    std::size_t newest_output = 0;        // the size of the frame (or parts) queued last
    std::set<ClientId>* outbox = nullptr; // where a connection with output to send is noted

    bool is_waiting() const {
        return !stack.empty() && std::holds_alternative<PendingWait>(stack.back());
    }
    void queue_frame(wire::FrameKind kind, std::uint16_t message, const wire::Bytes& body);
    void append_frame(wire::FrameKind kind, std::uint16_t message, std::span<const std::byte> body);
    // Takes whole frames from `input`; a frame that is too large is reported as an error.
    std::optional<Frame> next_frame(bool& malformed);
};

} // namespace device::server
