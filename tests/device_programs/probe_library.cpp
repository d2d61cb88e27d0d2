// A device library for tests: its entry point logs each call ("library-entry" with the reason),
// and ProbeReport logs what its own module handle finds (its device path and its own string)
// and answers 42.
#include "common/text.h"
#include "client/device_log.h"

#include <windows.h>

static HINSTANCE LibraryInstance = NULL;

extern "C" BOOL WINAPI DllMain(HANDLE Module, DWORD Reason, LPVOID) {
    LibraryInstance = (HINSTANCE)Module;
    device::programs::log_event("library-entry", {{"reason", Reason}});
    return TRUE;
}

extern "C" int ProbeReport(void) {
    WCHAR Path[MAX_PATH];
    DWORD PathLength = GetModuleFileNameW(LibraryInstance, Path, MAX_PATH);
    WCHAR Text[64];
    int TextLength = LoadStringW(LibraryInstance, 7, Text, 64);
    WCHAR ProgramText[64];
    int ProgramTextLength = LoadStringW(NULL, 7, ProgramText, 64);
    device::programs::log_event(
        "library-report", {{"module_path", device::to_utf8(std::u16string_view(Path, PathLength))},
                           {"string", device::to_utf8(std::u16string_view(Text, TextLength))},
                           {"program_has_string", ProgramTextLength > 0}});
    return 42;
}
