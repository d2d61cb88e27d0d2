// The settings dialog's menu commands: "Exit", "Save", the launcher command and "About", and the
// launcher command's label, set each time the menu opens.
#include "settings.h"

#include "control_event.h"
#include "resource.h"
#include "settings_file.h"

#include <stdio.h>
#include <string.h>

// The style of the two questions: topmost, with the question icon, answered yes or no.
#define QUESTION_STYLE (MB_TOPMOST | MB_ICONQUESTION | MB_YESNO)
// A save is written to this file beside the settings file first.
#define NEW_FILE_SUFFIX TEXT(".new")
#define NEW_SETTINGS_PATH_SIZE (SETTINGS_PATH_SIZE + 4)

static BOOL UserAgrees(LPCWSTR Question) {
    return MessageBoxW(SettingsWindow, Question, TEXT("Confirm"), QUESTION_STYLE) == IDYES;
}

static BOOL IsChecked(int CheckBox) {
    return SendDlgItemMessageW(SettingsWindow, CheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// One value and its line feed; FALSE when the stream refused either.
static BOOL PutLine(FILE* File, LPCWSTR Value) {
    return fputws(Value, File) >= 0 && fputws(TEXT("\n"), File) >= 0;
}

// A field's text as it stands, cut to the 259 characters a text value holds.
static BOOL PutFieldLine(FILE* File, int Field) {
    WCHAR Text[SETTINGS_TEXT_SIZE];
    Text[0] = 0;
    GetWindowTextW(GetDlgItem(SettingsWindow, Field), Text, SETTINGS_TEXT_SIZE);
    return PutLine(File, Text);
}

// The ten lines from the controls. The tap-and-hold group is written even when it is switched
// off; the tap group is written empty then.
static BOOL PutSettingsLines(FILE* File) {
    for (int Line = LINE_HOLD_ENABLED; Line <= LINE_HOLD_PARAMETERS; Line++) {
        BOOL Put = Line <= LINE_TAP_ENABLED
                       ? PutLine(File, IsChecked(LineControl[Line]) ? TEXT("1") : TEXT("0"))
                       : PutFieldLine(File, LineControl[Line]);
        if (!Put) {
            return FALSE;
        }
    }
    if (!IsChecked(IDC_TAP_ENABLED)) {
        return PutLine(File, TEXT("")) && PutLine(File, TEXT(""));
    }
    return PutFieldLine(File, IDC_TAP_PATH) && PutFieldLine(File, IDC_TAP_PARAMETERS);
}

// The lines go into a new file beside the settings file, which takes the settings file's place
// only once all of it is written, flushed and closed without an error; so the settings file is
// always whole, the old one or the new one, even when the program dies in the middle. FALSE
// when anything failed; the settings file is then as it was.
static BOOL SaveSettingsFile(void) {
    if (SettingsPath[0] == 0) {
        return FALSE;
    }
    WCHAR NewPath[NEW_SETTINGS_PATH_SIZE];
    wcscpy(NewPath, SettingsPath);
    wcscat(NewPath, NEW_FILE_SUFFIX);
    FILE* File = _wfopen(NewPath, TEXT("w"));
    if (File == NULL) {
        return FALSE;
    }
    BOOL Written = PutSettingsLines(File);
    Written = fflush(File) == 0 && Written;
    Written = fclose(File) == 0 && Written;
    // Replacing needs a settings file to replace; the first save moves the new file in instead.
    if (Written &&
        (DeleteAndRenameFile(SettingsPath, NewPath) || MoveFileW(NewPath, SettingsPath))) {
        return TRUE;
    }
    DeleteFileW(NewPath);
    return FALSE;
}

void SetLauncherLabel(HMENU Popup) {
    BOOL Running = IsLauncherRunning();
    LauncherNotRunning = !Running;
    MENUITEMINFO Item;
    memset(&Item, 0, sizeof(Item));
    Item.cbSize = sizeof(Item);
    Item.fMask = MIIM_TYPE | MIIM_DATA;
    Item.fType = MFT_STRING;
    Item.dwItemData = 0;
    Item.dwTypeData = (LPWSTR)(Running ? TEXT("Stop Launcher") : TEXT("Tapdock"));
    SetMenuItemInfoW(Popup, IDM_LAUNCHER, FALSE, &Item);
}

void ExitCommand(void) {
    if (UserAgrees(TEXT("Quit without saving?"))) {
        EndDialog(SettingsWindow, 0);
    }
}

// A save that could not be written leaves the dialog open with the user's changes, so that the
// user can try again or leave; the user is told, since nothing else would show it.
void SaveCommand(void) {
    if (!UserAgrees(TEXT("Save settings?"))) {
        return;
    }
    if (!SaveSettingsFile()) {
        MessageBoxW(SettingsWindow, TEXT("The settings could not be saved."), TEXT("Error!"),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SettingsSaved = TRUE;
    EndDialog(SettingsWindow, 0);
}

// Acts on the state seen when the menu opened; the label shows the outcome at the next opening.
void LauncherCommand(void) {
    if (LauncherNotRunning) {
        SpawnLauncher(SettingsWindow);
    } else {
        StopLauncher();
    }
}

void AboutCommand(void) {
    MessageBoxW(SettingsWindow,
                TEXT("Tapdock 2.5\nTap-and-hold launcher for the Start button\n")
                    TEXT("Copyright (C) 2026 the Tapdock developers"),
                TEXT("About"), MB_OK);
}
