/*
 * Sorts messages by a fixed list: those named keep a copied list valid.
 */
#include "list_box_batch.h"

#include <windows.h>

namespace device::client {

bool leaves_list_box_items(std::uint32_t message) {
    switch (message) {
        case LB_GETCOUNT:
        case LB_GETCURSEL:
        case LB_SETCURSEL:
        case LB_GETTEXT:
        case LB_GETTEXTLEN:
        case LB_GETTOPINDEX:
        case LB_SETTOPINDEX:
        case LB_GETITEMHEIGHT:
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case WM_VSCROLL:
            return true;
        // A message not named, LB_ADDSTRING among them, counts as one that may change the items.
        default:
            return false;
    }
}

} // namespace device::client
