// The requests a device program makes for its dialogs: a dialog from its template, its end, and
// the shell library's full-screen dialog.
#pragma once

#include "reply_shapes.h"
#include "wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace device::protocol {

// ---- dialogs and their controls ------------------------------------------------------------
// A dialog template travels already parsed: the client has the module's bytes.

// One control of a dialog template. A built-in class given by its atom (0x0080 Button, 0x0081
// Edit, 0x0082 Static, 0x0083 ListBox, 0x0084 ScrollBar) has class_atom set and no name.
struct ControlTemplate {
    std::uint16_t class_atom = 0;
    std::u16string class_name;
    std::u16string text;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::uint32_t id = 0;
    DEVICE_FIELDS(class_atom, class_name, text, style, ex_style, x, y, width, height, id)
};

struct DialogTemplate {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    std::u16string title;
    std::uint16_t point_size = 0; // 0: the template names no font
    std::u16string font_name;
    std::vector<ControlTemplate> controls;
    DEVICE_FIELDS(style, ex_style, x, y, width, height, title, point_size, font_name, controls)
};

// DialogBoxIndirectParamW: answered when the dialog has ended, with EndDialog's value, or -1.
struct DialogBoxRequest {
    std::uint64_t owner = 0;
    std::uint64_t procedure = 0; // the caller's dialog procedure
    std::int64_t init_param = 0;
    DialogTemplate dialog;
    DEVICE_FIELDS(owner, procedure, init_param, dialog)
    struct Reply {
        std::int64_t result = -1;
        std::uint32_t error = 0;
        DEVICE_FIELDS(result, error)
    };
};

// CreateDialogIndirectParamW: a modeless dialog, answered once it has been started (its
// controls made, WM_INITDIALOG handled and the dialog shown), with its window or 0. Its owner
// stays enabled.
struct ModelessDialogRequest {
    std::uint64_t owner = 0;
    std::uint64_t procedure = 0; // the caller's dialog procedure
    std::int64_t init_param = 0;
    DialogTemplate dialog;
    DEVICE_FIELDS(owner, procedure, init_param, dialog)
    struct Reply {
        std::uint64_t dialog = 0;
        std::uint32_t error = 0;
        DEVICE_FIELDS(dialog, error)
    };
};

struct EndDialogRequest {
    std::uint64_t dialog = 0;
    std::int64_t result = 0;
    DEVICE_FIELDS(dialog, result)
    using Reply = ErrorCodeReply;
};

// SHInitDialog.
struct InitDialogRequest {
    std::uint64_t dialog = 0;
    std::uint32_t flags = 0;
    DEVICE_FIELDS(dialog, flags)
    using Reply = ErrorCodeReply;
};

} // namespace device::protocol
