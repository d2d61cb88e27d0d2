// The running program and the programs it starts.
#include "connection.h"
#include "modules.h"
#include "procedure_calls.h"

#include <windows.h>

#include <algorithm>
#include <time.h>

using device::client::Connection;
namespace protocol = device::protocol;

namespace device::client {

namespace {
// Null until register_program_module is called, which main does before WinMain. The descriptor is
// not owned here and must outlive every use.
ModuleDescriptor* ProgramModule = nullptr;
}

void register_program_module(ModuleDescriptor* descriptor) {
    ProgramModule = descriptor;
}
ModuleDescriptor* program_module() {
    return ProgramModule;
}
ModuleDescriptor* module_of(HMODULE module) {
    // A handle is the descriptor's own address, cast back without any lookup, so only a value made
    // by module_handle may be passed.
    return module == nullptr ? ProgramModule : reinterpret_cast<ModuleDescriptor*>(module);
}

} // namespace device::client

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    auto* descriptor = device::client::module_of(module);
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER); // no room even for the terminator
        return 0;
    }
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The session's path serves both the program, whose descriptor has an empty path, and a call
    // made before any descriptor is registered.
    const std::u16string& path = descriptor == nullptr || descriptor->device_path.empty()
                                     ? Connection::current().session().module_path
                                     : descriptor->device_path;
    // One place is kept for the terminator; size is at least 1 here, so the subtraction cannot
    // wrap. With size 10, a path of 9 characters fits and returns 9, while one of 12 is cut to 9
    // and returns 10.
    DWORD count = static_cast<DWORD>(std::min<std::size_t>(path.size(), size - 1));
    std::copy_n(path.data(), count, fileName);
    fileName[count] = 0;
    if (count < path.size()) {
        // Cut short: the answer is the buffer's whole size, which no path that fits can give.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return count;
}

BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFO) || info->lpFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    protocol::StartProcessRequest request;
    request.path = info->lpFile;
    if (info->lpParameters != nullptr) {
        request.parameters = std::u16string(info->lpParameters);
    }
    request.owner_window = device::client::handle_value(info->hwnd);
    auto reply = Connection::current().transact(request);
    // No process handle is given out, so the caller has nothing to wait on or close.
    info->hProcess = nullptr;
    if (reply.error != 0) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(reply.error));
        SetLastError(reply.error);
        return FALSE;
    }
    // By Win32 convention, a value above 32 in hInstApp means success; 33 is the smallest.
    info->hInstApp = reinterpret_cast<HINSTANCE>(std::uintptr_t{33});
    return TRUE;
}

DWORD WINAPI GetTickCount(void) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 345,678,901 ns give 12,345. The cast keeps the low 32 bits, so the count wraps
    // after about 49.7 days; unsigned subtraction of two counts still gives the right interval.
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
