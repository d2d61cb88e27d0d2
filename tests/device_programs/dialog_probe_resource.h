// Resource numbers of the dialog probe, shared by its resource script and its code.
#pragma once

#define IDD_UNITS 100
#define IDD_UNITS_EX 101
#define IDD_CONTROLS 200
#define IDD_SEQUENCE 500

#define IDC_UNITS_BUTTON 110
#define IDC_CHECK 201
#define IDC_RADIO_A 202
#define IDC_RADIO_B 203
#define IDC_RADIO_C 204
#define IDC_NUMBER 205
#define IDC_LIMITED 206
#define IDC_PUSH 207
#define IDC_DISABLED 208
#define IDC_SEQUENCE_EDIT 501

#define IDM_PROBE 300
#define IDM_BROKEN 301
#define IDM_DONE 310
#define IDM_MENU 311
#define IDM_FIRST 320
#define IDM_SECOND 321
#define IDM_GRAYED 322

#define IDS_DONE 400
#define IDS_MENU 401
