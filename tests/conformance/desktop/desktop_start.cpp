// The device-only calls of the conformance programs, made of desktop Win32's own, and the
// desktop's wide entry point handing the command line to the device's WinMain.
#include <windows.h>

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine,
                               int show) {
    return WinMain(instance, previous, commandLine, show);
}

extern "C" BOOL WINAPI EventModify(HANDLE event, DWORD function) {
    switch (function) {
        case EVENT_SET:
            return SetEvent(event);
        case EVENT_RESET:
            return ResetEvent(event);
        case EVENT_PULSE:
            return PulseEvent(event);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

// Export names are ASCII: a name with any other character names no export. A name whose value
// fits in a word is an ordinal, passed on as it is.
extern "C" FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR procName) {
    if (IS_INTRESOURCE(procName)) {
        return GetProcAddress(module, (LPCSTR)procName);
    }
    char name[256];
    int length = 0;
    for (; procName[length] != 0; ++length) {
        if (length + 1 >= (int)sizeof name || procName[length] > 0x7F) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return NULL;
        }
        name[length] = (char)procName[length];
    }
    name[length] = 0;
    return GetProcAddress(module, name);
}
