// The device tool's reads of the device's state as it is now.
#include "handlers.h"
#include "state_snapshots.h"

#include "../window_manager/snapshot_window.h"

namespace device::server {

namespace {

// The entries after `after`, one a line, at most log_page_entries of them: a reader that wants
// more asks again after the last one it got.
std::string log_lines(Device& device, std::uint64_t after) {
    std::string text;
    std::size_t count = 0;
    device.log.for_each_after(after, [&text, &count](const Json& entry) {
        text += json_text(entry);
        text += '\n';
        // Returning false ends the walk. The entry is added before it is counted, so a limit of 3
        // would go on after the first and second entries and stop after the third, with three
        // lines in the text.
        return ++count < protocol::log_page_entries;
    });
    return text;
}

} // namespace

Outcome<protocol::QueryRequest> handle(Device& device, Client&,
                                       const protocol::QueryRequest& request) {
    protocol::QueryRequest::Reply reply;
    switch (request.what) {
        case protocol::QueryTopic::Status:
            reply.status = device_status(device);
            return reply;
        case protocol::QueryTopic::Processes:
            for (const auto& [pid, process] : device.processes.all()) {
                reply.processes.push_back(snapshot_process(process));
            }
            return reply;
        case protocol::QueryTopic::Objects:
            for (const auto& event : device.objects.named_events()) {
                reply.objects.push_back(snapshot_object(*event));
            }
            return reply;
        case protocol::QueryTopic::Windows: {
            auto snapshots = snapshot_top_level_windows(device);
            reply.windows.assign(std::make_move_iterator(snapshots.rbegin()),
                                 std::make_move_iterator(snapshots.rend()));
            return reply;
        }
        case protocol::QueryTopic::Log:
            reply.log = log_lines(device, request.after_sequence);
            return reply;
    }
    return Refusal{"unknown query"};
}

} // namespace device::server
