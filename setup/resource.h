// Resource numbers of TapdockSetup: the display type dialog, its controls, its menu bar with its
// command, and the button label. Included by setup.rc and by the library's code.
#pragma once

// The numbers stand in columns, as in the script.
// clang-format off

// The display type dialog and its two choices.
#define IDD_DISPLAY_TYPE 102
#define IDC_QVGA         1001
#define IDC_VGA          1002
#define IDC_STATIC       (-1)

// Its menu bar: the menu and the menu-bar data share a number; the hidden left button's command
// is handled nowhere.
#define IDM_DISPLAY_TYPE 1003
#define IDM_OK           1004
#define IDS_OK           1005
#define IDM_HIDDEN       1006
// clang-format on
