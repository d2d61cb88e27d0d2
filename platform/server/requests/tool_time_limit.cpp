/*
 * Builds the error text for a program that stayed silent: owner_of turns a window into a pid, 0
 * when the window is not found, and not_answered_by turns that pid into a sentence.
 */
#include "tool_time_limit.h"

#include "../../common/text.h"

namespace device::server {

pid_t owner_of(Device& device, WindowHandle window) {
    const Window* found = device.windows.inspect(window);
    return found != nullptr ? found->owner_pid : 0;
}

std::string not_answered_by(Device& device, pid_t program) {
    const ProcessRecord* process = program != 0 ? device.processes.find(program) : nullptr;
    std::string name = process != nullptr ? to_utf8(process->path) : "the program";
    std::string pid = program != 0 ? " (pid " + std::to_string(program) + ")" : "";
    return name + pid + " did not answer within " +
           std::to_string(std::chrono::seconds(tool_wait_limit).count()) + " seconds";
}

} // namespace device::server
