// Resource numbers and values of the launcher's resource script.
#pragma once

#define VS_VERSION_INFO 1
#define VOS_WINCE 0x00050000L
#define VFT_APP 0x00000001L
