// Resource numbers of TapdockSettings: the dialogs, their controls, menus, commands and strings.
// Included by settings.rc and by the program's code.
#pragma once

// The numbers stand in columns, as in the script.
// clang-format off

// The program file's icon.
#define IDI_TAPDOCK 101

// The settings dialog and its controls.
#define IDD_SETTINGS        102
#define IDC_AREA_WIDTH      1001
#define IDC_AREA_HEIGHT     1002
#define IDC_AREA_X          1024
#define IDC_AREA_Y          1025
#define IDC_HOLD_PATH       1030
#define IDC_TAP_PATH        1031
#define IDC_HOLD_BROWSE     1032
#define IDC_TAP_BROWSE      1033
#define IDC_HOLD_PARAMETERS 1034
#define IDC_TAP_PARAMETERS  1035
#define IDC_HOLD_ENABLED    1036
#define IDC_TAP_ENABLED     1037
#define IDC_STATIC          (-1)

// The action groups: the controls of group g are numbered the group-0 control plus g.
#define ACTION_GROUP_HOLD 0
#define ACTION_GROUP_TAP  1

// The settings dialog's menu bar: menu, menu-bar data, commands and button labels.
#define IDM_SETTINGS 1006
#define IDS_EXIT     1008
#define IDS_MENU     1010
#define IDM_EXIT     1012
#define IDM_SAVE     1014
#define IDM_LAUNCHER 1015
#define IDM_MENU     1016
#define IDM_ABOUT    1017

// The file chooser: its dialog, its list, and its menu bar with commands and button labels.
#define IDD_CHOOSER      103
#define IDM_CHOOSER      1018
#define IDC_CHOOSER_LIST 1019
#define IDM_CHOOSER_BACK 1020
#define IDM_CHOOSER_OK   1021
#define IDS_BACK         1022
#define IDS_OK           1023
// clang-format on
