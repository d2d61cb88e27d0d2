#include "program_shortcuts.h"

#include "../../client/device_file_system.h"
#include "../../client/device_log.h"
#include "../installer/device_file_operations.h"

#include "common/list_order.h"
#include "common/text.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr std::u16string_view shortcut_extension = u".lnk";

bool is_shortcut_name(std::u16string_view name) {
    // Strictly longer, so a file named just ".lnk" is no shortcut and the subtraction below cannot
    // wrap.
    return name.size() > shortcut_extension.size() &&
           device::equal_ignoring_case(name.substr(name.size() - shortcut_extension.size()),
                                       shortcut_extension);
}

} // namespace

std::vector<ProgramShortcut> shortcuts_in(std::initializer_list<std::u16string_view> folders) {
    device::installer::DeviceFiles files(device::programs::device_layout());
    std::vector<ProgramShortcut> found;
    for (std::u16string_view folder : folders) {
        auto names = files.files_in(folder);
        // A folder that cannot be listed adds nothing, and the others are still read.
        if (!names) {
            continue;
        }
        for (const auto& host_name : *names) {
            std::u16string name = device::to_utf16(host_name);
            if (!is_shortcut_name(name)) {
                continue;
            }
            auto bytes =
                files.read(std::u16string(folder) + u"\\" + name, device::maximum_shortcut_size);
            auto shortcut = bytes ? device::read_shortcut(*bytes) : std::nullopt;
            if (shortcut) {
                // Cut only now, as the path read above needs the full name: "Tapdock.lnk" shrinks
                // from 11 characters to 7.
                name.resize(name.size() - shortcut_extension.size());
                found.push_back({std::move(name), std::move(*shortcut)});
            }
        }
    }
    // Sorted across all the folders together; entries that compare equal keep the order of the
    // folders given.
    std::stable_sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return device::list_sorts_before(left.name, right.name);
    });
    return found;
}

bool start_shortcut(const ProgramShortcut& program) {
    SHELLEXECUTEINFO launch = {};
    launch.cbSize = sizeof(launch);
    // These pointers borrow the strings of `program`, which must live until ShellExecuteEx
    // returns.
    launch.lpFile = program.shortcut.target.c_str();
    launch.lpParameters =
        program.shortcut.parameters.empty() ? nullptr : program.shortcut.parameters.c_str();
    BOOL started = ShellExecuteEx(&launch);
    device::programs::log_event("shortcut-started",
                                {{"name", device::to_utf8(program.name)},
                                 {"target", device::to_utf8(program.shortcut.target)},
                                 {"started", started != FALSE}});
    return started != FALSE;
}
