// The button at the right end of the taskbar that a dialog gets while it is open: "ok" for a
// dialog that asked for it (SHIDIF_DONEBUTTON), whose tap sends WM_COMMAND with IDOK to the
// dialog, and the close button "X" otherwise, whose tap sends WM_CLOSE. It is a topmost window
// of class "TaskbarButton" that the dialog owns, so it goes with the dialog; the newest dialog's
// button lies on top.
#pragma once

#include "../../core/device.h"

namespace device::server {

// Creates the dialog's button, or brings an existing one up to date with the dialog's state.
void show_taskbar_button(Device& device, WindowHandle dialog);

} // namespace device::server
