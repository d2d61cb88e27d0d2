// The device's state as the device tool reads it: the device's status, its processes and its
// named objects, each a typed snapshot. The device tool turns them into the JSON it prints (the
// fields are listed in docs/device-tool.md).
#pragma once

#include "wire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace device::protocol {

struct DisplayStatus {
    std::string name; // qvga, vga, wqvga or wvga
    bool landscape = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 0;
    std::int32_t taskbar_height = 0;
    std::int32_t menu_bar_height = 0;
    DEVICE_FIELDS(name, landscape, width, height, dpi, taskbar_height, menu_bar_height)
};

struct DeviceStatus {
    std::string root; // the device's folder on the host
    std::int32_t server_pid = 0;
    DisplayStatus display;
    std::optional<std::int32_t> shell_pid; // none while no shell runs
    std::int64_t uptime_ms = 0;
    DEVICE_FIELDS(root, server_pid, display, shell_pid, uptime_ms)
};

struct ProcessSnapshot {
    std::int32_t pid = 0;
    std::u16string path;
    std::u16string command_line;
    bool ended = false;
    std::optional<std::int32_t> exit_code;
    std::optional<std::int32_t> parent;
    std::optional<std::int32_t> signal; // the host signal that ended it, if one did
    DEVICE_FIELDS(pid, path, command_line, ended, exit_code, parent, signal)
};

// A named event: the device's only kind of named object.
struct NamedObjectSnapshot {
    std::u16string name;
    std::int32_t handles = 0; // how many handles to it are open
    bool signaled = false;
    DEVICE_FIELDS(name, handles, signaled)
};

} // namespace device::protocol
