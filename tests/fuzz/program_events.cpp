// The log events a device program sends: the bytes before the first zero byte are the event's
// name, the rest its fields, read as the server reads them and written out as the log writes
// every entry.
#include "server/core/event_log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\0');
    std::string_view event = input.substr(0, split);
    std::string_view details = split == std::string_view::npos ? "" : input.substr(split + 1);
    auto fields = device::server::read_program_event(event, details);
    if (fields) {
        (void)device::server::json_text(*fields);
    }
    return 0;
}
