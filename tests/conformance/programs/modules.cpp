// Module and library calls: the program's own file name and handle, loading libraries that do
// not exist and looking up what the program does not export.
#include "report.h"

// Clears the last error before the calls that may fail, so that an error in the report belongs to
// the call it is listed under.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    WCHAR name[260];
    WCHAR small[4];
    DWORD length;
    HMODULE self;
    if (!OpenReport(commandLine)) {
        return 1;
    }
    SetLastError(0);
    ReportCall(TEXT("modules.file_name_size_0"), (LONG)GetModuleFileNameW(NULL, name, 0));
    SetLastError(0);
    // The path does not fit in four characters. The desktop cuts it to three and a terminator and
    // answers 4, and small[3] shows whether the terminator is there.
    ReportCall(TEXT("modules.file_name_short"), (LONG)GetModuleFileNameW(NULL, small, 4));
    ReportNumber(TEXT("modules.file_name_short_terminated"), small[3] == 0);
    SetLastError(0);
    length = GetModuleFileNameW(NULL, name, 260);
    // A length of 260 would mean the path was cut off. More than 4 also keeps the look at the last
    // four characters inside the name.
    ReportNumber(TEXT("modules.file_name_fits"), length > 4 && length < 260);
    ReportNumber(TEXT("modules.file_name_length_matches"), length == wcslen(name));
    // Only the ending is reported, since the full path differs from one system to the other.
    ReportText(TEXT("modules.file_name_ends"),
               length > 4 && _wcsicmp(name + length - 4, TEXT(".exe")) == 0 ? TEXT(".exe")
                                                                            : TEXT("other"));
    self = GetModuleHandleW(NULL);
    ReportNumber(TEXT("modules.own_handle"), self != NULL);
    SetLastError(0);
    ReportCall(TEXT("modules.handle_of_missing"),
               GetModuleHandleW(TEXT("missinglibrary.dll")) != NULL);
    SetLastError(0);
    ReportCall(TEXT("libraries.load_empty"), LoadLibraryW(TEXT("")) != NULL);
    SetLastError(0);
    ReportCall(TEXT("libraries.load_missing"), LoadLibraryW(TEXT("missinglibrary.dll")) != NULL);
    SetLastError(0);
    ReportCall(TEXT("libraries.own_missing_export"),
               GetProcAddressW(self, TEXT("NoSuchExport")) != NULL);
    CloseReport();
    return 0;
}
