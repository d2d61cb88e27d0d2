// The numbers of the dialogs program's resources, shared by its script and its code.
#define IDD_PROBE 100
#define IDC_PROBE_EDIT 101
#define IDC_PROBE_CHECK 102
#define IDR_PROBE_MENU 200
#define IDM_OPEN 201
#define IDM_SAVE 202
#define IDM_QUIT 203
