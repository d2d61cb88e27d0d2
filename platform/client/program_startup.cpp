// The start of every device program: connect to the device that started this process, learn
// who we are, run WinMain and report its result as the exit code.
#include "connection.h"
#include "modules.h"

#include <windows.h>

#include <cstdlib>
#include <string>

extern "C" const std::byte device_module_resources_begin[];
extern "C" const std::byte device_module_resources_end[];

namespace {
device::client::ModuleDescriptor ProgramDescriptor;
}

namespace device::client {
void connect_from_environment();
void report_exit(int exit_code);
} // namespace device::client

int main() {
    device::client::connect_from_environment();
    ProgramDescriptor.resources_begin = device_module_resources_begin;
    ProgramDescriptor.resources_end = device_module_resources_end;
    device::client::register_program_module(&ProgramDescriptor);
    std::u16string command_line = device::client::Connection::current().session().command_line;
    int exit_code = WinMain(device::client::module_handle(&ProgramDescriptor), nullptr,
                            command_line.data(), SW_SHOW);
    device::client::report_exit(exit_code);
    std::fflush(nullptr);
    return exit_code & 0xFF;
}
