// For compiling the programs against desktop Win32 headers: the shell library's declarations,
// which desktop Win32 does not have. They are the stand-in's own, over the desktop types.
#pragma once

#include "../include/aygshell.h"
