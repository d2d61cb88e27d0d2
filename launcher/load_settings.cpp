// The launcher's reading of "settings.ini" into its SettingsRecord.
#include "launcher.h"

// LoadSettings never puts these values back itself, so a field keeps its default, or whatever an
// earlier load left, until a line for it arrives.
SETTINGS_RECORD SettingsRecord = {
    TRUE,  // HoldEnabled
    FALSE, // TapEnabled
    0,     // AreaX
    0,     // AreaY
    54,    // AreaWidth
    25,    // AreaHeight
    {0},   // HoldPath
    {0},   // HoldParameters
    {0},   // TapPath
    {0},   // TapParameters
};

// wcsncpy adds no terminator when Text fills the space it is given, so the last element is set to
// zero separately.
static void CopySettingsText(LPWSTR Field, LPCWSTR Text) {
    wcsncpy(Field, Text, SETTINGS_TEXT_SIZE - 1);
    Field[SETTINGS_TEXT_SIZE - 1] = 0;
}

// Flag lines are judged untrimmed and return early. In the others a blank line still counts as a
// value: _wtol gives 0 for it, so a blank width line replaces the default 54 with 0.
static void ApplyLineToRecord(int LineNumber, LPWSTR Line) {
    switch (LineNumber) {
        case LINE_HOLD_ENABLED:
            SettingsRecord.HoldEnabled = (BYTE)IsFlagLineOn(Line);
            return;
        case LINE_TAP_ENABLED:
            SettingsRecord.TapEnabled = (BYTE)IsFlagLineOn(Line);
            return;
    }
    TrimLineEnd(Line);
    switch (LineNumber) {
        case LINE_AREA_X:
            SettingsRecord.AreaX = (INT)_wtol(Line);
            break;
        case LINE_AREA_Y:
            SettingsRecord.AreaY = (INT)_wtol(Line);
            break;
        case LINE_AREA_WIDTH:
            SettingsRecord.AreaWidth = (INT)_wtol(Line);
            break;
        case LINE_AREA_HEIGHT:
            SettingsRecord.AreaHeight = (INT)_wtol(Line);
            break;
        case LINE_HOLD_PATH:
            CopySettingsText(SettingsRecord.HoldPath, Line);
            break;
        case LINE_HOLD_PARAMETERS:
            CopySettingsText(SettingsRecord.HoldParameters, Line);
            break;
        case LINE_TAP_PATH:
            CopySettingsText(SettingsRecord.TapPath, Line);
            break;
        case LINE_TAP_PARAMETERS:
            CopySettingsText(SettingsRecord.TapParameters, Line);
            break;
    }
}

// Line is the working buffer; ApplyLineToRecord receives each line with its number and trims it in
// place.
void LoadSettings(void) {
    WCHAR SettingsPath[MODULE_PATH_SIZE];
    WCHAR Line[SETTINGS_TEXT_SIZE];
    BuildPathBeside(SettingsPath, MODULE_PATH_SIZE, SETTINGS_FILE_NAME);
    ReadSettingsFile(SettingsPath, Line, SETTINGS_TEXT_SIZE, ApplyLineToRecord);
}
