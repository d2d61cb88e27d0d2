// Numbers of the device's core library that desktop Win32 does not have. Kept apart so that
// compiling the programs against desktop headers can add just these.
#pragma once

// EventModify's functions.
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
