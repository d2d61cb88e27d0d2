// The launcher control event "Tapdock": while a launcher runs it holds the event; setting the
// event asks it to stop. Other programs reach the launcher in no other way.
#pragma once

#include <windows.h>

#define LAUNCHER_EVENT_NAME TEXT("Tapdock")

// Every party creates the event exactly so: auto-reset, non-signaled, named.
HANDLE CreateLauncherEvent(void);

BOOL IsLauncherRunning(void);
void StopLauncher(void);
// Asks a running launcher to stop and gives the event, held by the caller until it closes it:
// while it is held, SpawnLauncher starts no launcher.
HANDLE StopLauncherAndHoldEvent(void);
// Starts "Tapdock.exe" from the caller's own folder unless a launcher runs.
void SpawnLauncher(HWND Owner);
