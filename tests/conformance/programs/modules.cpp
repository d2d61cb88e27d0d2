// Module and library calls: the program's own file name and handle, loading libraries that do
// not exist and looking up what the program does not export; a library beside the program,
// found by its name, its exports by name and by ordinal, and freed.
#include "report.h"

typedef int (*LIBRARY_FUNCTION)(void);

// What the export answers when called; -1 when there is none.
static LONG CallExport(FARPROC found) {
    return found != NULL ? ((LIBRARY_FUNCTION)(void*)found)() : -1;
}

static void ReportLibrary(void) {
    HMODULE library;
    SetLastError(0);
    library = LoadLibraryW(TEXT("conformance_library.dll"));
    ReportCall(TEXT("libraries.load_beside"), library != NULL);
    ReportNumber(TEXT("libraries.handle_by_name"),
                 GetModuleHandleW(TEXT("conformance_library.dll")) == library);
    ReportNumber(TEXT("libraries.handle_by_name_other_case"),
                 GetModuleHandleW(TEXT("CONFORMANCE_Library.DLL")) == library);
    ReportNumber(TEXT("libraries.handle_without_extension"),
                 GetModuleHandleW(TEXT("conformance_library")) == library);
    ReportNumber(TEXT("libraries.export_by_name"),
                 CallExport(GetProcAddressW(library, TEXT("LibraryAnswer"))));
    ReportNumber(TEXT("libraries.export_by_ordinal_1"),
                 CallExport(GetProcAddressW(library, MAKEINTRESOURCE(1))));
    ReportNumber(TEXT("libraries.export_by_ordinal_2"),
                 CallExport(GetProcAddressW(library, MAKEINTRESOURCE(2))));
    SetLastError(0);
    ReportCall(TEXT("libraries.export_by_missing_ordinal"),
               GetProcAddressW(library, MAKEINTRESOURCE(9)) != NULL);
    SetLastError(0);
    ReportCall(TEXT("libraries.free"), FreeLibrary(library));
    SetLastError(0);
    ReportCall(TEXT("libraries.handle_after_free"),
               GetModuleHandleW(TEXT("conformance_library.dll")) != NULL);
    SetLastError(0);
    ReportCall(TEXT("libraries.free_freed"), FreeLibrary(library));
}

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
    ReportCall(TEXT("modules.file_name_short"), (LONG)GetModuleFileNameW(NULL, small, 4));
    ReportNumber(TEXT("modules.file_name_short_terminated"), small[3] == 0);
    SetLastError(0);
    length = GetModuleFileNameW(NULL, name, 260);
    ReportNumber(TEXT("modules.file_name_fits"), length > 4 && length < 260);
    ReportNumber(TEXT("modules.file_name_length_matches"), length == wcslen(name));
    ReportText(TEXT("modules.file_name_ends"),
               length > 4 && _wcsicmp(name + length - 4, TEXT(".exe")) == 0 ? TEXT(".exe")
                                                                            : TEXT("other"));
    self = GetModuleHandleW(NULL);
    ReportNumber(TEXT("modules.own_handle"), self != NULL);
    ReportNumber(TEXT("modules.handle_by_own_name"), GetModuleHandleW(TEXT("MODULES.EXE")) == self);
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
    ReportLibrary();
    CloseReport();
    return 0;
}
