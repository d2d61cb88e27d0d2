// The report every conformance program writes: one "key=value" line per answer of the system,
// into the file its command line names. The same source runs on the device and on desktop
// Win32, and the two reports are compared key by key.
#pragma once

#include <windows.h>

// Opens the report named by the command line; FALSE when it cannot be made.
BOOL OpenReport(LPCWSTR commandLine);
void CloseReport(void);
void ReportNumber(LPCWSTR key, LONG value);
void ReportText(LPCWSTR key, LPCWSTR text);
// A call's result as KEY.result and, when it failed (0 or -1), the error it left as KEY.error:
// what a call that succeeds leaves there is no part of its answer.
void ReportCall(LPCWSTR key, LONG result);
// The same with the last error whatever the result, for calls that set it when they succeed.
void ReportCallAndError(LPCWSTR key, LONG result);
// The folder the report is in, with its trailing backslash: the programs' scratch space.
LPCWSTR ReportFolder(void);
