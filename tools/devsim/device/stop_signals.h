// SIGINT and SIGTERM as a descriptor: for a command that runs until it is told to stop, and then
// finishes its file properly.
#pragma once

#include "../../../platform/common/unique_fd.h"

namespace devsim {

// Blocks both signals, so that they no longer end the process, and gives a descriptor that turns
// readable when one comes.
device::UniqueFd stop_signals();

} // namespace devsim
