// For the test programs: records a message a window procedure has received in the device log,
// as the tests' ordered message checks read it (event "probe-message").
#pragma once

#include "client/device_log.h"

#include <windows.h>

inline void LogMessage(const char* Window, UINT Message, WPARAM wParam, LPARAM lParam) {
    device::programs::log_event(
        "probe-message",
        {{"window", Window}, {"msg", Message}, {"wparam", wParam}, {"lparam", lParam}});
}
