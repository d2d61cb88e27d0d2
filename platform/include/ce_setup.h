// The setup-library interface of the device's CAB installer: the four functions a package's
// setup library exports by name, with their result codes. The installer loads the library, calls
// Install_Init before it copies the package's files and Install_Exit after; Uninstall_Init before
// it removes them and Uninstall_Exit after.
#pragma once

typedef enum {
    codeINSTALL_INIT_CONTINUE = 0, // go on with the installation
    codeINSTALL_INIT_CANCEL = 1    // install nothing
} codeINSTALL_INIT;

typedef enum {
    codeINSTALL_EXIT_DONE = 0,     // the installation stands
    codeINSTALL_EXIT_UNINSTALL = 1 // take the installed files away again
} codeINSTALL_EXIT;

typedef enum {
    codeUNINSTALL_INIT_CONTINUE = 0, // go on with the removal
    codeUNINSTALL_INIT_CANCEL = 1    // keep the package
} codeUNINSTALL_INIT;

typedef enum { codeUNINSTALL_EXIT_DONE = 0 } codeUNINSTALL_EXIT;

#ifdef __cplusplus
extern "C" {
#endif

codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                              LPCTSTR pszInstallDir);
codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs,
                              WORD cFailedFiles, WORD cFailedRegKeys, WORD cFailedRegVals,
                              WORD cFailedShortcuts);
codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR pszInstallDir);
codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent);

#ifdef __cplusplus
}
#endif

// The installer's view of the same functions, found with GetProcAddressW.
typedef codeINSTALL_INIT (*pfnINSTALL_INIT)(HWND, BOOL, BOOL, LPCTSTR);
typedef codeINSTALL_EXIT (*pfnINSTALL_EXIT)(HWND, LPCTSTR, WORD, WORD, WORD, WORD, WORD);
typedef codeUNINSTALL_INIT (*pfnUNINSTALL_INIT)(HWND, LPCTSTR);
typedef codeUNINSTALL_EXIT (*pfnUNINSTALL_EXIT)(HWND);
