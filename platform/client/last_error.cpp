// The calling thread's last error, as GetLastError reports it.
#include <windows.h>

namespace {
thread_local DWORD LastError = 0;
}

DWORD WINAPI GetLastError(void) {
    return LastError;
}

void WINAPI SetLastError(DWORD error) {
    LastError = error;
}
