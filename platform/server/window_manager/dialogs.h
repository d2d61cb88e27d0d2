// Dialogs: the frame (class "Dialog") and its controls made from a template, the start
// (WM_SETFONT, the controls' creation, WM_INITDIALOG, activating, the first focus and showing),
// EndDialog, which hides the dialog, and the end, in which the owner is enabled again, the
// focused control loses the focus, the dialog is deactivated and it and the windows it owns are
// destroyed.
#pragma once

#include "controls/dialog_procedure.h"

#include "../core/device.h"

#include <functional>
#include <optional>
#include <sys/types.h>

namespace device::server {

// Where SHInitDialog puts a dialog that asks with `sizing` to fill the screen: the whole space
// between the taskbar and the menu bar, or down to the bottom with SHIDIF_FULLSCREENNOMENUBAR.
Rect full_screen_dialog_place(const Display& display, std::uint32_t sizing);

// Creates the windows, hidden; fails when a control's class is unknown. The owner is disabled
// when the dialog starts (start_dialog).
Result<WindowHandle> create_dialog(Device& device, pid_t caller,
                                   const protocol::DialogBoxRequest& request);
// The dialog hears of its font and controls, then WM_INITDIALOG, and takes the focus; it is
// still hidden: its modal loop shows it (show_dialog) when its queue first has nothing in it.
void start_dialog(Device& device, WindowHandle dialog, std::int64_t init_param,
                  std::function<void()> done);
// Shows the dialog (WM_SHOWWINDOW first), makes it the foreground window and, when no control
// of it has the focus yet, gives the focus to its first tab stop; nothing once it has ended.
void show_dialog(Device& device, WindowHandle dialog, std::function<void()> done);
// Marks the dialog as ended with `result`; false when `dialog` is no dialog.
bool end_dialog(Device& device, WindowHandle dialog, std::int64_t result);

// What a dialog's end needs, kept by its modal loop in case the window goes first.
struct DialogEnding {
    WindowHandle dialog = 0;
    WindowHandle owner = 0;
    bool disabled_owner = false;
};
DialogEnding ending_of(const Device& device, WindowHandle dialog);
void finish_dialog(Device& device, const DialogEnding& ending, std::int64_t result,
                   std::function<void()> done);

// The dialog's own window longs (DWL_MSGRESULT, DWL_USER); null for other windows and indexes.
std::int64_t* dialog_window_long(Device& device, WindowHandle window, std::int32_t index);

} // namespace device::server
