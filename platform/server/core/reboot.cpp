/*
 * Kills the running programs and, once the process table counts none as running, closes the reset
 * and starts the shell if the settings ask for it.
 */
#include "reboot.h"

#include <csignal>

namespace device::server {

namespace {

void finish_reboot(Device& device) {
    device.reboots.failure.clear();
    // Covers every reset asked for so far: with 1 and 2 pending, finished goes from 0 to 2 and the
    // shell starts once.
    device.reboots.finished = device.reboots.asked;
    if (!device.settings().start_shell || device.shutting_down) {
        return;
    }
    auto shell = device.start_program(shell_program_path, std::nullopt, std::nullopt);
    if (!shell) {
        device.reboots.failure = shell.failure().message;
        return;
    }
    device.set_shell_pid(*shell);
    device.log.record("reboot", Json{{"shell", *shell}});
}

} // namespace

std::uint64_t begin_reboot(Device& device) {
    std::uint64_t number = ++device.reboots.asked;
    for (pid_t pid : device.processes.running()) {
        kill(pid, SIGKILL);
    }
    // With no program to kill, no later end would bring the finish about.
    finish_reboot_when_quiet(device);
    return number;
}

void finish_reboot_when_quiet(Device& device) {
    if (device.reboots.finished < device.reboots.asked && !device.processes.any_running()) {
        finish_reboot(device);
    }
}

} // namespace device::server
