// A setup library for tests of the installer's answers to the hooks' codes: the install
// folder's last name says what it answers. "CancelInit" cancels the installation in
// Install_Init, "UndoExit" asks Install_Exit to take it back, "KeepUninstall" cancels the
// removal in Uninstall_Init, "CrashInit" and "CrashUninstall" end the installer in Install_Init
// and in Uninstall_Init as a crash would; any other folder goes on everywhere. While the device
// file \Temp\crash-in-dllmain exists, the library ends the installer as soon as it is loaded.
#include <windows.h>
#include <ce_setup.h>

#include <stdlib.h>
#include <string.h>

static BOOL FolderEndsWith(LPCTSTR Folder, LPCTSTR Name) {
    size_t FolderLength = wcslen(Folder);
    size_t NameLength = wcslen(Name);
    return FolderLength >= NameLength && wcscmp(Folder + FolderLength - NameLength, Name) == 0;
}

extern "C" BOOL WINAPI DllMain(HANDLE, DWORD Reason, LPVOID) {
    if (Reason == DLL_PROCESS_ATTACH) {
        WIN32_FIND_DATAW Found;
        HANDLE Search = FindFirstFileW(TEXT("\\Temp\\crash-in-dllmain"), &Found);
        if (Search != INVALID_HANDLE_VALUE) {
            abort();
        }
    }
    return TRUE;
}

extern "C" codeINSTALL_INIT Install_Init(HWND, BOOL, BOOL, LPCTSTR pszInstallDir) {
    if (FolderEndsWith(pszInstallDir, TEXT("CrashInit"))) {
        abort();
    }
    return FolderEndsWith(pszInstallDir, TEXT("CancelInit")) ? codeINSTALL_INIT_CANCEL
                                                             : codeINSTALL_INIT_CONTINUE;
}

extern "C" codeINSTALL_EXIT Install_Exit(HWND, LPCTSTR pszInstallDir, WORD, WORD, WORD, WORD,
                                         WORD) {
    return FolderEndsWith(pszInstallDir, TEXT("UndoExit")) ? codeINSTALL_EXIT_UNINSTALL
                                                           : codeINSTALL_EXIT_DONE;
}

extern "C" codeUNINSTALL_INIT Uninstall_Init(HWND, LPCTSTR pszInstallDir) {
    if (FolderEndsWith(pszInstallDir, TEXT("CrashUninstall"))) {
        abort();
    }
    return FolderEndsWith(pszInstallDir, TEXT("KeepUninstall")) ? codeUNINSTALL_INIT_CANCEL
                                                                : codeUNINSTALL_INIT_CONTINUE;
}

extern "C" codeUNINSTALL_EXIT Uninstall_Exit(HWND) {
    return codeUNINSTALL_EXIT_DONE;
}
