// For compiling the programs against desktop Win32 headers: the CAB installer's setup-library
// interface, which desktop Win32 does not have. It is the stand-in's own, over the desktop types.
#pragma once

#include "../include/ce_setup.h"
