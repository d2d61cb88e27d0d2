// The dialog frame, a built-in control (dialog_frame in builtin_controls.h), and the state it keeps
// on its window: its procedure hands every message to the program's dialog procedure first
// (dialog_procedure.cpp); dialogs.h makes, starts and ends dialogs.
#pragma once

#include "../../core/device.h"

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace device::server {

// What a dialog frame keeps on its window (Window::control).
struct DialogState {
    ProcedureId procedure = 0; // the program's dialog procedure
    pid_t pid = 0;
    std::uint64_t owner = 0;
    bool disabled_owner = false; // the dialog disabled its owner and enables it again at the end
    std::optional<std::int64_t> result; // set by EndDialog
    std::int64_t message_result = 0;    // DWL_MSGRESULT
    std::int64_t user_data = 0;         // DWL_USER
    bool done_button = false;           // SHIDIF_DONEBUTTON
    FontHandle font = 0;                // the template's font, for a template with DS_SETFONT
    // SHInitDialog's sizing flags (SHIDIF_SIZEDLG...), which a turn of the screen applies again;
    // 0 for a dialog that was not sized to the screen.
    std::uint32_t screen_sizing = 0;
};

// The child that gets the focus first: the first visible, enabled one that is a tab stop.
WindowHandle first_tab_stop(const Device& device, WindowHandle dialog);

} // namespace device::server
