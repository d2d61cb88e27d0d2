// The shell: owns the taskbar window (class "HHTaskBar") and runs its message loop. A
// stylus-down on the Start button at the taskbar's left end opens the Start menu. Once its
// taskbar shows, it starts the programs of the StartUp folder's shortcuts, in name order: once
// for each start of the device. The device server can ask it to re-create its taskbar or to
// stop.
#include "shell.h"

#include "program_shortcuts.h"

#include "../../protocol/protocol.h"
#include "../../client/device_log.h"

namespace {

// Messages of the application range reach the taskbar only from tests: the taskbar records
// them and answers with a value made of their parameters, so a sender can check both.
constexpr UINT TestMessageFirst = WM_APP;
constexpr UINT TestMessageLast = 0xBFFF;

HINSTANCE ShellInstance;
HWND TaskbarWindow;

int TaskbarHeight() {
    return GetSystemMetrics(SM_CYCAPTION);
}

// The Start button's width: the flag and the space beside it.
int StartButtonWidth() {
    return TaskbarHeight() * 60 / 26;
}

LRESULT TestMessageAnswer(UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<LRESULT>(
        (static_cast<std::uint64_t>(wParam) * 3 + static_cast<std::uint64_t>(lParam)) ^ message);
}

LRESULT CALLBACK TaskbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            int x = static_cast<short>(LOWORD(lParam));
            int y = static_cast<short>(HIWORD(lParam));
            device::programs::log_event("taskbar-stylus-down", {{"x", x}, {"y", y}});
            if (x >= 0 && x < StartButtonWidth()) {
                OpenStartMenu(window);
            }
            return 0;
        }
        case WM_SIZE: // the screen has turned
            PlaceStartMenu(window);
            return 0;
        case WM_DESTROY:
            device::programs::log_event("taskbar-destroyed", nlohmann::ordered_json::object());
            return 0;
        case WM_NULL:
            return 0;
        default:
            if (message >= TestMessageFirst && message <= TestMessageLast) {
                device::programs::log_event(
                    "taskbar-message", {{"msg", message}, {"wparam", wParam}, {"lparam", lParam}});
                return TestMessageAnswer(message, wParam, lParam);
            }
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

BOOL CreateTaskbar() {
    TaskbarWindow = CreateWindowExW(0, TEXT("HHTaskBar"), TEXT(""), WS_POPUP | WS_VISIBLE, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), TaskbarHeight(), nullptr,
                                    nullptr, ShellInstance, nullptr);
    return TaskbarWindow != nullptr;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    ShellInstance = instance;
    WNDCLASSW taskbarClass = {};
    taskbarClass.lpfnWndProc = TaskbarProc;
    taskbarClass.hInstance = instance;
    taskbarClass.lpszClassName = TEXT("HHTaskBar");
    // Only the device's first shell runs StartUp: a shell started from a shortcut there would
    // otherwise start it again, and itself, without end.
    bool device_start = FindWindowW(TEXT("HHTaskBar"), nullptr) == nullptr;
    if (!RegisterClassW(&taskbarClass) || !RegisterStartMenuClass(instance) || !CreateTaskbar()) {
        return 1;
    }
    if (device_start) {
        for (const auto& program : shortcuts_in({startup_folder})) {
            start_shortcut(program);
        }
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (message.hwnd == nullptr &&
            message.message == device::protocol::shell_message_restart_taskbar) {
            DestroyWindow(TaskbarWindow);
            CreateTaskbar();
            continue;
        }
        if (message.hwnd == nullptr && message.message == device::protocol::shell_message_stop) {
            DestroyWindow(TaskbarWindow);
            PostQuitMessage(0);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
