// The device's messaging program, as far as other programs start it: it reads what it was
// asked to compose from its command line (-service, -to, -body, -subject; a value with spaces
// or quotes is quoted as common/command_line.h says) and shows a window that says so. It ends when
// its window is closed.
#include "../../client/device_log.h"

#include "common/command_line.h"
#include "common/text.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK MessagingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    std::map<std::u16string, std::u16string> options;
    auto words =
        device::command_line_words(std::u16string_view(commandLine != nullptr ? commandLine : u""));
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (!words[index].empty() && words[index][0] == u'-' && index + 1 < words.size()) {
            options[words[index]] = words[index + 1];
            ++index;
        }
    }
    std::u16string text;
    if (options.count(u"-service")) {
        text = u"New " + options[u"-service"] + u" message to \"" + options[u"-to"] + u"\": \"" +
               options[u"-body"] + u"\"";
    } else {
        text = u"Inbox";
    }
    device::programs::log_event("messaging-compose",
                                {{"service", device::to_utf8(options[u"-service"])},
                                 {"to", device::to_utf8(options[u"-to"])},
                                 {"body", device::to_utf8(options[u"-body"])},
                                 {"subject", device::to_utf8(options[u"-subject"])}});
    WNDCLASSW messagingClass = {};
    messagingClass.lpfnWndProc = MessagingProc;
    messagingClass.hInstance = instance;
    messagingClass.lpszClassName = TEXT("Messaging");
    RegisterClassW(&messagingClass);
    int top = GetSystemMetrics(SM_CYCAPTION);
    HWND window =
        CreateWindowExW(0, TEXT("Messaging"), text.c_str(), WS_POPUP | WS_VISIBLE, 0, top,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * top,
                        nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
