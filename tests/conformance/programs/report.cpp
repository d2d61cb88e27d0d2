/*
 * Turns answers of the system into "key=value" lines in one open file. OpenReport must succeed
 * first, as it sets the file and the folder that the rest share. Numbers and call results are
 * turned to text and pass through ReportText, the one place that writes. Without an open report,
 * or with a line too long, the answer is dropped silently.
 */
#include "report.h"

#include <stdio.h>

#define REPORT_PATH_MAX 260
#define REPORT_LINE_MAX 512

static FILE* ReportFile;                        // the open report, written by ReportText
static WCHAR ReportFolderPath[REPORT_PATH_MAX]; // set by OpenReport

BOOL OpenReport(LPCWSTR commandLine) {
    WCHAR path[REPORT_PATH_MAX];
    LPWSTR lastSlash;
    while (*commandLine == TEXT(' ') || *commandLine == TEXT('"')) {
        ++commandLine;
    }
    wcsncpy(path, commandLine, REPORT_PATH_MAX - 1);
    // wcsncpy adds no terminator when it fills the buffer.
    path[REPORT_PATH_MAX - 1] = 0;
    for (int index = (int)wcslen(path) - 1;
         index >= 0 && (path[index] == TEXT(' ') || path[index] == TEXT('"')); --index) {
        path[index] = 0;
    }
    wcscpy(ReportFolderPath, path);
    lastSlash = wcsrchr(ReportFolderPath, TEXT('\\'));
    if (lastSlash == NULL) {
        return FALSE;
    }
    lastSlash[1] = 0;
    ReportFile = _wfopen(path, TEXT("w"));
    return ReportFile != NULL;
}

void CloseReport(void) {
    if (ReportFile != NULL) {
        fclose(ReportFile);
        ReportFile = NULL;
    }
}

LPCWSTR ReportFolder(void) {
    return ReportFolderPath;
}

void ReportText(LPCWSTR key, LPCWSTR text) {
    WCHAR line[REPORT_LINE_MAX];
    // The 3 covers the equals sign, the newline and the terminator.
    if (ReportFile == NULL || wcslen(key) + wcslen(text) + 3 > REPORT_LINE_MAX) {
        return;
    }
    wcscpy(line, key);
    wcscat(line, TEXT("="));
    wcscat(line, text);
    wcscat(line, TEXT("\n"));
    fputws(line, ReportFile);
}

void ReportNumber(LPCWSTR key, LONG value) {
    WCHAR digits[24];
    WCHAR text[24];
    int count = 0;
    int length = 0;
    // The device's LONG is 32 bits: a value is reported as the 32-bit number it is there.
    long long number = (long)(int)value;
    unsigned long long magnitude =
        number < 0 ? (unsigned long long)(-number) : (unsigned long long)number;
    // Digits come out last first: -40 gives '0', '4', then the sign is written and they are copied
    // backwards. Testing at the end lets 0 yield one digit.
    do {
        digits[count++] = (WCHAR)(TEXT('0') + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        text[length++] = TEXT('-');
    }
    while (count > 0) {
        text[length++] = digits[--count];
    }
    text[length] = 0;
    ReportText(key, text);
}

static void ReportResult(LPCWSTR key, LONG result, BOOL withError) {
    WCHAR name[REPORT_LINE_MAX / 2];
    // Taken before anything is written, since writing to the report could change the last error.
    DWORD error = GetLastError();
    // ".result", the longer suffix, takes seven characters and the terminator one.
    if (wcslen(key) + 8 > REPORT_LINE_MAX / 2) {
        return;
    }
    wcscpy(name, key);
    wcscat(name, TEXT(".result"));
    ReportNumber(name, result);
    if (!withError) {
        return;
    }
    wcscpy(name, key);
    wcscat(name, TEXT(".error"));
    ReportNumber(name, (LONG)error);
}

void ReportCall(LPCWSTR key, LONG result) {
    // On the device LONG is 32 bits: a DWORD of all ones (WAIT_FAILED) is -1 there too.
    int value = (int)result;
    ReportResult(key, result, value == 0 || value == -1);
}

void ReportCallAndError(LPCWSTR key, LONG result) {
    ReportResult(key, result, TRUE);
}
