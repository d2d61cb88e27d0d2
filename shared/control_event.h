// The launcher control event "Tapdock": while a launcher runs it holds the event; setting the
// event asks it to stop. Other programs reach the launcher in no other way.
#pragma once

#include <windows.h>

#define LAUNCHER_EVENT_NAME TEXT("Tapdock")

// Every party creates the event exactly so: auto-reset, non-signaled, named.
HANDLE CreateLauncherEvent(void);

BOOL IsLauncherRunning(void);
void StopLauncher(void);
// Starts "Tapdock.exe" from the caller's own folder unless a launcher runs.
void SpawnLauncher(HWND Owner);
