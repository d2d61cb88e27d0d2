// A device program for tests: loads the device library its command line names (twice), finds it
// again by its file name, calls its ProbeReport export found by name and by its ordinal 1, asks
// for an export it lacks by name and by ordinal, frees it (three times) and logs what each step
// answered as "library-probe". Exit code 0, or 1 when the library did not load.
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
    PROBE_REPORT ByOrdinal = (PROBE_REPORT)(void*)GetProcAddressW(First, MAKEINTRESOURCE(1));
    int OrdinalAnswer = ByOrdinal != NULL ? ByOrdinal() : -1;
    FARPROC MissingOrdinal = GetProcAddressW(First, MAKEINTRESOURCE(9));
    DWORD MissingOrdinalError = GetLastError();
    BOOL FoundByName = GetModuleHandleW(TEXT("PROBE_LIBRARY.dll")) == First;
    BOOL FoundWithoutExtension = GetModuleHandleW(TEXT("probe_library")) == First;
    BOOL FirstFree = FreeLibrary(First);
    device::programs::log_event("library-probe-step", {{"step", "freed once"}});
    BOOL SecondFree = FreeLibrary(Second);
    BOOL ThirdFree = FreeLibrary(First);
    DWORD ThirdFreeError = GetLastError();
    BOOL FoundWhenFreed = GetModuleHandleW(TEXT("probe_library.dll")) != NULL;
    device::programs::log_event(
        "library-probe", {{"loaded", true},
                          {"same_handle", First == Second},
                          {"report", Answer},
                          {"missing_found", Missing != NULL},
                          {"missing_error", MissingError},
                          {"ordinal_report", OrdinalAnswer},
                          {"missing_ordinal_found", MissingOrdinal != NULL},
                          {"missing_ordinal_error", MissingOrdinalError},
                          {"handle_by_name", {FoundByName, FoundWithoutExtension, FoundWhenFreed}},
                          {"frees", {FirstFree, SecondFree, ThirdFree}},
                          {"freed_error", ThirdFreeError}});
    return 0;
}
