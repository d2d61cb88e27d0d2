#include "settings_file.h"

#include <stdio.h>

LPWSTR TrimLineEnd(LPWSTR Text) {
    size_t Length = wcslen(Text);
    while (Length > 0) {
        WCHAR Last = Text[Length - 1];
        if (Last != TEXT(' ') && Last != TEXT('\r') && Last != TEXT('\n')) {
            break;
        }
        Text[--Length] = 0;
    }
    return Text;
}

BOOL IsFlagLineOn(LPCWSTR Line) {
    return Line[0] == TEXT('1');
}

// A line longer than the buffer arrives in pieces. The first piece is the line's value; the
// rest, up to its line feed, is read and dropped, so that every later line keeps its number.
// A piece without a line feed is the whole line only at the end of the file: the buffer may
// also end one unit early, before a character of two units that does not fit.
static void SkipRestOfLine(FILE* File, LPCWSTR FirstPiece) {
    WCHAR Rest[64];
    size_t Length = wcslen(FirstPiece);
    if (Length > 0 && FirstPiece[Length - 1] == TEXT('\n')) {
        return;
    }
    while (fgetws(Rest, sizeof(Rest) / sizeof(Rest[0]), File) != NULL) {
        Length = wcslen(Rest);
        if (Length > 0 && Rest[Length - 1] == TEXT('\n')) {
            return;
        }
    }
}

void ReadSettingsFile(LPCWSTR Path, LPWSTR LineBuffer, int LineBufferSize,
                      SETTINGS_LINE_PROC ApplyLine) {
    FILE* File = _wfopen(Path, TEXT("r"));
    if (File == NULL) {
        return;
    }
    int LineNumber = 1;
    while (fgetws(LineBuffer, LineBufferSize, File) != NULL) {
        SkipRestOfLine(File, LineBuffer);
        ApplyLine(LineNumber, LineBuffer);
        if (LineNumber < SETTINGS_LINE_COUNT) {
            LineNumber++;
        }
    }
    fclose(File);
}

void BuildPathBeside(LPWSTR Path, int PathSize, LPCWSTR FileName) {
    DWORD ModuleSize = PathSize < MODULE_PATH_SIZE ? PathSize : MODULE_PATH_SIZE;
    DWORD Length = GetModuleFileNameW(NULL, Path, ModuleSize);
    // A module path cut short by the buffer may end inside a parent folder's name: its last
    // backslash would then name a file of the parent folder, so nothing is named.
    if (Length == 0 || Length >= ModuleSize) {
        Path[0] = 0;
        return;
    }
    LPWSTR LastBackslash = wcsrchr(Path, TEXT('\\'));
    LPWSTR NamePlace = LastBackslash != NULL ? LastBackslash + 1 : Path;
    if ((NamePlace - Path) + (int)wcslen(FileName) + 1 > PathSize) {
        Path[0] = 0;
        return;
    }
    wcscpy(NamePlace, FileName);
}
