// For building the conformance programs for desktop Win32 with mingw-w64: the device-only calls
// they make, declared as the device declares them. The build forces this header in front of
// every program source.
#pragma once

#include "../../../platform/portability/device_only.h"

#ifdef __cplusplus
extern "C" {
#endif
FARPROC WINAPI GetProcAddressW(HMODULE module, LPCWSTR procName);
#ifdef __cplusplus
}
#endif
