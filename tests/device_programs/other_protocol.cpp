// A device program built with a client library that knows one request more than the device
// (longer_request_list.h): its greeting gives another protocol version, the device refuses it,
// and the program ends before it reaches WinMain. Reaching WinMain logs "other-protocol-greeted".
#include "client/device_log.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    device::programs::log_event("other-protocol-greeted", {});
    return 0;
}
