// The numbers of the activation program's resources, shared by its script and its code.
#define IDD_ACTIVATION_PROBE 100
#define IDC_ACTIVATION_EDIT 101
