#include "tool_time_limit.h"

#include "../../common/text.h"

namespace device::server {

std::string not_answered_by_owner_of(Device& device, WindowHandle window) {
    const Window* found = device.windows.find(window);
    pid_t owner = found != nullptr ? found->owner_pid : 0;
    const ProcessRecord* process = owner != 0 ? device.processes.find(owner) : nullptr;
    std::string program = process != nullptr ? to_utf8(process->path) : "the device";
    std::string pid = owner != 0 ? " (pid " + std::to_string(owner) + ")" : "";
    return program + pid + " did not answer within " +
           std::to_string(std::chrono::seconds(tool_wait_limit).count()) + " seconds";
}

} // namespace device::server
