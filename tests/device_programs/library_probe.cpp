// A device program for tests: loads the device library its command line names (twice), calls
// its ProbeReport export, asks for an export it lacks, frees it (three times) and logs what each
// step answered as "library-probe". Exit code 0, or 1 when the library did not load.
#include "common/text.h"
#include "client/device_log.h"

#include <windows.h>

typedef int (*PROBE_REPORT)(void);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    HMODULE First = LoadLibraryW(CommandLine);
    if (First == NULL) {
        device::programs::log_event("library-probe",
                                    {{"loaded", false}, {"error", GetLastError()}});
        return 1;
    }
    HMODULE Second = LoadLibraryW(CommandLine);
    PROBE_REPORT Report = (PROBE_REPORT)(void*)GetProcAddressW(First, TEXT("ProbeReport"));
    int Answer = Report != NULL ? Report() : -1;
    FARPROC Missing = GetProcAddressW(First, TEXT("NotExported"));
    DWORD MissingError = GetLastError();
    BOOL FirstFree = FreeLibrary(First);
    device::programs::log_event("library-probe-step", {{"step", "freed once"}});
    BOOL SecondFree = FreeLibrary(Second);
    BOOL ThirdFree = FreeLibrary(First);
    device::programs::log_event("library-probe", {{"loaded", true},
                                                  {"same_handle", First == Second},
                                                  {"report", Answer},
                                                  {"missing_found", Missing != NULL},
                                                  {"missing_error", MissingError},
                                                  {"frees", {FirstFree, SecondFree, ThirdFree}}});
    return 0;
}
